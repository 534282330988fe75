#pragma once
// The daily run: one track per local date, the same for every player that day. Its seed is a
// function of the date alone; the launch keeps whether its runs are daily ones, and whether the
// ghost of the day's best run is shown beside the cube.

#include "game/services/LocalClock.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zelk {

// The date as the number YYYYMMDD.
std::int32_t dayNumber(const LocalDateTime& date);
// The seed of the track of that day.
std::uint64_t dailySeed(std::int32_t day);
// "YYYY-MM-DD".
std::string dayText(std::int32_t day);

// Launch-long (the app owns it; every scene load reads it).
struct DailyRunState {
    bool active = false; // this launch's runs lay the day's track
    std::int32_t day = 0;
    bool ghostShown = true;
};

namespace keys {
// Plain store, keys of the daily run's own: the day of the best daily score kept, and that score.
inline constexpr std::string_view DailyRunDay = "DailyRunDay";
inline constexpr std::string_view DailyRunBest = "DailyRunBest";
} // namespace keys

} // namespace zelk
