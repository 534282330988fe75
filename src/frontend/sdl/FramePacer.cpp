#include "frontend/sdl/FramePacer.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace zelk::window {

double SdlPacerClock::now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void SdlPacerClock::sleep(double seconds) {
    // Sleep for the whole milliseconds but the last, then yield until due: SDL_Delay can
    // overshoot by a millisecond or more.
    const double until = now() + seconds;
    if (seconds > 0.002) {
        SDL_Delay(static_cast<Uint32>((seconds - 0.0015) * 1000.0));
    }
    while (now() < until) {
        SDL_Delay(0);
    }
}

int FramePacer::effectiveRate(int requested) {
    if (requested <= 0) {
        return defaultFrameRate;
    }
    return std::clamp(requested, 10, 1000);
}

float FramePacer::beginFrame() {
    const double t = clock_.now();
    if (frameStart_ < 0) {
        frameStart_ = t;
        return 0.0f;
    }
    const double length = std::clamp(t - frameStart_, 0.0, static_cast<double>(longestFrame));
    frameStart_ = t;
    // In whole steps of lengthStep, the remainder carried into the next frame: real time still
    // adds up, differences finer than how well a frame's moment is measured do not reach the
    // game, and the frame lengths of a recorded run repeat enough to keep its replay small.
    const double steps = std::round((length + lengthCarry_) / lengthStep);
    lengthCarry_ += length - steps * lengthStep;
    return static_cast<float>(steps * lengthStep);
}

void FramePacer::endFrame(int requestedRate, bool vsyncPaces) {
    const double period = 1.0 / effectiveRate(requestedRate);
    const double t = clock_.now();
    if (vsyncPaces) {
        nextDue_ = t + period;
        return;
    }
    if (nextDue_ < 0 || t - nextDue_ > period) {
        nextDue_ = frameStart_ + period; // first frame, or fell behind: start a fresh schedule
    }
    if (nextDue_ > t) {
        clock_.sleep(nextDue_ - t);
    }
    nextDue_ += period;
}

} // namespace zelk::window
