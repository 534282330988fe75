#pragma once
// The server's check of one submitted replay: re-simulated with the game's own engine and
// scene up to its game over (frames after it change nothing: the score recorded is the one the
// run ended with), the run's inputs summarised for telling copies apart, and its presses
// compared with the ones the game's built-in player would have made on the same track.

#include "replay/Replay.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zelk {
struct Settings;
}

namespace zelk::server {

struct CheckedRun {
    bool verified = false;
    std::string reason; // why not verified
    std::uint64_t seed = 0;
    std::uint32_t simulationVersion = 0;
    replay::RunResult found; // at the game over, or at the last frame if the run did not end
    // When each press began, in milliseconds after the first (the presses' rhythm, whatever
    // was recorded before the run); and a digest of the seed and every press and release.
    std::vector<std::int32_t> pressMillis;
    std::string inputDigest; // 32 raw bytes
    // The built-in player, asked before every frame of the re-simulation what it would do in
    // that state: how many of the replay's presses while the run was going came within
    // builtInPlayerFrames frames of a press it would have made (each of its presses pairs with
    // one of the replay's at most).
    int presses = 0;
    int builtInPlayerLike = 0;
};

// The rule for a run made by the built-in player: at least this many presses, and at least
// this share of them paired with its own within this many frames.
inline constexpr int builtInPlayerMinPresses = 10;
inline constexpr double builtInPlayerShare = 0.9;
inline constexpr std::uint32_t builtInPlayerFrames = 2;

inline bool madeByBuiltInPlayer(const CheckedRun& run) {
    return run.presses >= builtInPlayerMinPresses &&
           run.builtInPlayerLike >= builtInPlayerShare * run.presses;
}

// The replay must read (decodeReplay) — a caller checks that first for a prompt 422.
CheckedRun checkRun(std::span<const std::uint8_t> bytes, const Settings& settings);

// The presses and the digest of a decoded replay.
void summariseInputs(const replay::Replay& recorded, CheckedRun& into);

} // namespace zelk::server
