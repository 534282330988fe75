#pragma once
// One recorded run: the seed its scene started from, what the scene read from the saves at its
// start, the length of every frame and every input with the frame it came in. Re-running these
// on a fresh world reproduces the run, with no access to the saves it came from.

#include "engine/Input.h"
#include "game/run/PreferenceKeys.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zelk::replay {

// The value of one key of the game's key table when the scene was loaded.
struct SavedValue {
    bool present = false;
    std::int32_t value = 0;
};

struct ReplayEvent {
    enum Kind : std::uint8_t { Press, Release, Click, AppPause, AppResume, Touches };
    // The frame it belongs to: UI operations and touches come in that frame; the app goes to
    // the background or comes back just before it starts.
    std::uint32_t frame = 0;
    Kind kind = Press;
    // Click: index into Replay::actions. Touches: index of the first in Replay::touches.
    std::uint32_t index = 0;
    std::uint8_t count = 0; // Touches: how many
    // Press and Release: where in the frame the hold control took it: 0 in the input phase,
    // k just before the frame's k-th fixed step (a press timed to the moment it was made).
    std::uint32_t step = 0;
};

// What the recording game reported when the run ended; a verifier re-simulates instead of
// trusting it.
struct RunResult {
    bool finished = false; // the run ended in a game over (otherwise: the run so far)
    std::int32_t score = 0;
    std::int32_t level = 0;
    std::int32_t coins = 0;
    std::int64_t gameMillis = 0;
};

// The world's clocks when the scene was loaded (a scene loaded after others starts from where
// their frames left the clocks), and whether its first-frame hooks ran at the load (a load at
// the end of a frame) or at its first frame (a load outside a frame).
struct StartClocks {
    double time = 0;
    double unscaledTime = 0;
    double fixedTime = 0;
    std::int64_t frameCount = 0;
    std::int64_t fixedStepCount = 0;
    float timeScale = 1;
    bool startsAtLoad = false;
};

struct Replay {
    std::uint32_t simulationVersion = 0;
    std::uint64_t seed = 0;
    StartClocks clocks;
    std::array<SavedValue, keys::All.size()> saved{};
    std::vector<std::uint32_t> frameMicros;
    std::vector<ReplayEvent> events; // in the order they happened
    std::vector<std::string> actions;
    std::vector<engine::Touch> touches;
    RunResult claimed;
    // The game's built-in player pressed in this run: such a run is kept only as the last run,
    // never reported, and refused by the leaderboard. Replays of formats before 5 read as false.
    bool builtInPlayer = false;
};

} // namespace zelk::replay
