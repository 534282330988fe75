#pragma once
// The server's check of one submitted replay: re-simulated with the game's own engine and
// scene up to its game over (frames after it change nothing: the score recorded is the one the
// run ended with), and the run's inputs summarised for telling copies apart.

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
};

// The replay must read (decodeReplay) — a caller checks that first for a prompt 422.
CheckedRun checkRun(std::span<const std::uint8_t> bytes, const Settings& settings);

// The presses and the digest of a decoded replay.
void summariseInputs(const replay::Replay& recorded, CheckedRun& into);

} // namespace zelk::server
