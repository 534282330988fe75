#pragma once
// Plays a replay into a world, frame by frame: before each frame the app pauses or resumes as
// recorded, the frame's touches are set and its presses, releases and clicks are queued for the
// places in it where they were handed over (its input phase, or before one of its fixed steps);
// then the frame runs for its recorded length. The world must have been made with
// the replay's seed, its clocks set (setStartClocks) and its scene loaded on stores holding the
// replay's saved values.

#include "replay/Replay.h"

#include <cstddef>

namespace engine {
class World;
}

namespace zelk::replay {

// Before the scene is loaded on a world for `replay`: its clocks as the recorded scene found
// them.
void setStartClocks(engine::World& world, const Replay& replay);

class ReplayPlayer {
public:
    // After the scene is loaded (with setStartClocks before): starts it as the recording did.
    ReplayPlayer(engine::World& world, const Replay& replay);

    bool done() const { return frame_ >= replay_.frameMicros.size(); }
    std::size_t frame() const { return frame_; }
    // Runs the next recorded frame; nothing once done.
    void playFrame();

private:
    engine::World& world_;
    const Replay& replay_;
    std::size_t frame_ = 0;
    std::size_t event_ = 0;
};

} // namespace zelk::replay
