#pragma once
// Re-simulates a replay and compares what it finds with the result the replay claims: the
// leaderboard server's check of every submitted run, and `--verify FILE`.

#include "replay/Replay.h"

#include <cstdint>
#include <span>
#include <string>

namespace zelk {

struct Settings;

// What re-simulating a replay found. Not verified: `reason` says why (the replay cannot be
// read, is of another version or impossible, takes more fixed steps than its frames allow, or
// does not reproduce every figure it claims, finished or not); `found` is then what the
// re-simulation gave, if it ran.
struct Verification {
    bool verified = false;
    std::string reason;
    std::uint64_t seed = 0;
    std::uint64_t recordedMicros = 0; // real time its frames cover, from the scene's load
    bool builtInPlayer = false;       // marked as a run the game's built-in player pressed in
    replay::RunResult found;
};

// Re-simulates `bytes` headless, on in-memory stores and scripted services, with the game's
// own engine and scene. Safe to call from several threads at once, each with its own bytes.
Verification verifyReplay(std::span<const std::uint8_t> bytes, const Settings& settings);

} // namespace zelk
