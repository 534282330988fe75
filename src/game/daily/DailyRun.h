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

// Whose run the daily run's ghost is: the player's own best of the day, the day's #1 on the
// board, or the run just above the player's own best there.
enum class GhostChoice { Mine, DayFirst, NextAbove };

// Launch-long (the app owns it; every scene load reads it).
struct DailyRunState {
    bool active = false; // this launch's runs lay the day's track
    std::int32_t day = 0;
    bool ghostShown = true;
    GhostChoice ghostChoice = GhostChoice::Mine;
    // What became of the board ghost last asked for, in a few words for the start screen
    // (empty: nothing to tell); `ghostNews` counts its changes.
    std::string ghostNote;
    int ghostNews = 0;
    // The launch's runs race an all-time board's run on its track (its seed), told by
    // `raceLine`, until the player leaves the race.
    bool racing = false;
    std::string raceLine;

    void tell(std::string note) {
        ghostNote = std::move(note);
        ++ghostNews;
    }
};

namespace keys {
// Plain store, keys of the daily run's own: the day of the best daily score kept, and that score.
inline constexpr std::string_view DailyRunDay = "DailyRunDay";
inline constexpr std::string_view DailyRunBest = "DailyRunBest";
} // namespace keys

} // namespace zelk
