/*
 * Finds the day a daily seed belongs to by computing dailySeed() for each date current somewhere
 * on Earth and comparing.
 */
#include "server/api/DailyWindow.h"

#include "game/daily/DailyRun.h"

#include <chrono>

namespace zelk::server {

namespace {

std::int32_t dayOf(std::int64_t unixSeconds) {
    using namespace std::chrono;
    const sys_days days{floor<std::chrono::days>(sys_seconds{seconds{unixSeconds}})};
    const year_month_day date{days};
    // 5 March 2024 gives 20240000 + 300 + 5 = 20240305.
    return static_cast<int>(date.year()) * 10000 + static_cast<int>(unsigned(date.month())) * 100 +
           static_cast<int>(unsigned(date.day()));
}

} // namespace

std::optional<std::int32_t> currentDailyDay(std::uint64_t seed, std::int64_t nowSeconds) {
    constexpr std::int64_t hour = 3600;
    // The dates of the westernmost and easternmost zones, and the one between if any.
    for (std::int64_t offset = -12 * hour; offset <= 14 * hour; offset += 2 * hour) {
        // At 11:00 UTC on 5 March 2024, -12 h gives 20240304, -10 h 20240305 and +14 h 20240306.
        const std::int32_t day = dayOf(nowSeconds + offset);
        if (dailySeed(day) == seed) {
            return day;
        }
    }
    return std::nullopt;
}

} // namespace zelk::server
