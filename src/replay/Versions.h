#pragma once
// The versions of the simulation and of the replay file, as append-only named lists. A replay
// re-simulates only under the simulation version that recorded it, and is read only in the
// format it was written in; each list's last entry is what this build records.
//
// The rules, checked below and by the golden replays (tests/golden):
// - an entry is only ever appended: none is reordered, renamed or given another number;
// - numbers run 1, 2, 3... in list order, names are unique;
// - a change that makes the same inputs give another game (another state hash for the same
//   script and seed) appends a simulation entry saying what changed, and records the goldens
//   again in the same commit;
// - a change of what a replay file holds or how it is coded appends a format entry. Every
//   format keeps the prelude (see ReplayFormat.h), so any version's summary stays readable.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelk::replay {

struct NamedVersion {
    std::uint32_t number;
    std::string_view name;
    std::string_view change; // what this version changed from the one before
};

inline constexpr std::array simulationVersions{
    NamedVersion{1, "launch",
                 "the game as first recorded: turns, jumps, stops, charging, coins, power-ups, "
                 "spikes, sinking platforms, the daily run"},
    NamedVersion{2, "road-ahead-camera",
                 "the camera keeps up with the cube (follow rates 8 and 4), looks 22 degrees "
                 "down midway between the headings through a 75-degree lens"},
    NamedVersion{3, "fair-spikes",
                 "spikes never begin to rise within 5.6 units of the cube; down 1.4 s, tell "
                 "0.45 s, up 0.35 s"},
    NamedVersion{4, "still-stop",
                 "a stopped cube stays put (the lane drift after a turn waits for the release); "
                 "the pause button is shown on the start screen; a refused press is silent (no "
                 "sound source for it)"},
    NamedVersion{5, "ghost-chooser",
                 "the daily run's start screen has a chooser of whose ghost is raced (the "
                 "player's own, the day's #1, the run just above the player's) beside GHOST "
                 "ON/OFF, which is narrower, as is DAILY RUN"},
};

inline constexpr std::array formatVersions{
    NamedVersion{1, "start-clocks",
                 "seed, start clocks, claimed result, saved values, actions, frame-length "
                 "tokens, events, CRC-32"},
    NamedVersion{2, "coded-frame-lengths",
                 "the frame-length tokens range-coded, so a window's uneven frame lengths cost a "
                 "few bits a frame"},
    NamedVersion{3, "step-placed-presses",
                 "each press and release says where among its frame's fixed steps it was taken "
                 "(0: the input phase, as every one of a format 2 replay was)"},
    NamedVersion{4, "stepped-frame-lengths",
                 "frame lengths coded in their largest common step (a window hands them in whole "
                 "quarter milliseconds), so each change from the last is a small number"},
    NamedVersion{5, "built-in-player-mark",
                 "a byte after the prelude says whether the game's built-in player pressed in the "
                 "run (1) or not (0); older formats read as not"},
};

inline constexpr std::uint32_t simulationVersion = simulationVersions.back().number;
inline constexpr std::uint32_t formatVersion = formatVersions.back().number;
// The oldest format the reader still plays: a format 2 replay is a format 3 one whose presses
// and releases all went in the input phase.
inline constexpr std::uint32_t oldestPlayedFormat = 2;

template <std::size_t N> constexpr bool wellNumbered(const std::array<NamedVersion, N>& list) {
    for (std::size_t i = 0; i < N; ++i) {
        if (list[i].number != i + 1 || list[i].name.empty() || list[i].change.empty()) {
            return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (list[j].name == list[i].name) {
                return false;
            }
        }
    }
    return true;
}
static_assert(wellNumbered(simulationVersions), "simulation versions run 1, 2, 3... with names");
static_assert(wellNumbered(formatVersions), "format versions run 1, 2, 3... with names");

// The entry of `number` in `list`, or null for a number the list does not have (a newer build's).
template <std::size_t N>
constexpr const NamedVersion* findVersion(const std::array<NamedVersion, N>& list,
                                          std::uint32_t number) {
    return number >= 1 && number <= N ? &list[number - 1] : nullptr;
}

// "3 (spike-timing)", or "7 (newer than this game)" for a number past the end of the list.
template <std::size_t N>
std::string describeVersion(const std::array<NamedVersion, N>& list, std::uint32_t number) {
    const NamedVersion* entry = findVersion(list, number);
    return std::to_string(number) + " (" +
           (entry ? std::string(entry->name)
                  : std::string(number == 0 ? "not a version" : "newer than this game")) +
           ")";
}

} // namespace zelk::replay
