/*
 * Packs a date into one number and derives the day's track seed and its text from that number.
 */
#include "game/daily/DailyRun.h"

#include "engine/Random.h"

#include <cstdio>

namespace zelk {

std::int32_t dayNumber(const LocalDateTime& date) {
    return date.year * 10000 + date.month * 100 + date.day;
}

std::uint64_t dailySeed(std::int32_t day) {
    constexpr std::uint64_t dailyStream = 0xDA1E;
    return engine::Random::streamSeed(dailyStream, static_cast<std::uint64_t>(day), 0);
}

std::string dayText(std::int32_t day) {
    char text[16];
    // 20240307 gives 2024, then 202403 % 100 = 3, then 7.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day / 10000, day / 100 % 100, day % 100);
    return text;
}

} // namespace zelk
