#pragma once
// Plays a replay into a world, frame by frame: before each frame the app pauses or resumes as
// recorded, the frame's touches are set and its presses, releases and clicks are queued for the
// places in it where they were handed over (its input phase, or before one of its fixed steps);
// then the frame runs for its recorded length. The world must have been made with
// the replay's seed, its clocks set (setStartClocks) and its scene loaded on stores holding the
// replay's saved values.

#include "replay/Replay.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {
class World;
}

namespace zelk::replay {

// Before the scene is loaded on a world for `replay`: its clocks as the recorded scene found
// them.
void setStartClocks(engine::World& world, const Replay& replay);

// Fixed steps a replay may take: every step its frames' game time can hold (each frame's
// game time is at most its real length, at most the engine's cap), plus the start's backlog,
// plus one per frame for rounding. Derived from the replay alone.
std::int64_t fixedStepBudget(const Replay& replay, float fixedStepLength, float maximumFrameTime);

class ReplayPlayer {
public:
    // After the scene is loaded (with setStartClocks before): starts it as the recording did,
    // with the world's fixed steps held to the replay's budget.
    ReplayPlayer(engine::World& world, const Replay& replay);

    // Every frame played, or the re-simulation stopped (see stopReason).
    bool done() const { return frame_ >= replay_.frameMicros.size() || stopped_; }
    std::size_t frame() const { return frame_; }
    // Runs the next recorded frame; nothing once done.
    void playFrame();
    // Empty while the re-simulation keeps within its budget; else why it was stopped.
    const std::string& stopReason() const { return stopReason_; }

private:
    engine::World& world_;
    const Replay& replay_;
    std::size_t frame_ = 0;
    std::size_t event_ = 0;
    std::int64_t budget_ = 0;
    bool stopped_ = false;
    std::string stopReason_;
};

} // namespace zelk::replay
