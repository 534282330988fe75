#pragma once
// The world's clocks. Game time runs at `timeScale` times real time; fixed steps are taken in
// game time, so they stretch when the time scale is lowered. Inside a fixed step, `now()` and
// `frameLength()` report the fixed-step clock, as a step's code expects.

#include <cstdint>

namespace engine {

struct Time {
    float deltaTime = 0;         // this frame's length in game time
    float unscaledDeltaTime = 0; // this frame's real length
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    float maximumDeltaTime = 0.3333333f; // cap on one frame's game time, so a stall cannot spiral
    int targetFrameRate = -1; // frames per second the front end should pace to; -1: default

    double time = 0;         // game time at the start of this frame
    double unscaledTime = 0; // real time
    double fixedTime = 0;    // game time of the last fixed step
    std::int64_t frameCount = 0;
    std::int64_t fixedStepCount = 0;
    bool inFixedStep = false;

    double now() const { return inFixedStep ? fixedTime : time; }
    // How far game time has run past the last fixed step, in steps (0 up to 1): the share of
    // the way from the last step's start pose to its end pose that a drawing shows.
    float stepFraction() const {
        if (fixedDeltaTime <= 0) {
            return 1;
        }
        const double fraction = (time - fixedTime) / static_cast<double>(fixedDeltaTime);
        return fraction < 0 ? 0.0f : (fraction > 1 ? 1.0f : static_cast<float>(fraction));
    }
    float frameLength() const { return inFixedStep ? fixedDeltaTime : deltaTime; }
};

} // namespace engine
