#include "frontend/sdl/FramePacer.h"

#include <SDL.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

namespace zelk::window {

double SdlPacerClock::now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void SdlPacerClock::nap(double seconds) {
    if (seconds <= 0) {
        return;
    }
#ifdef __EMSCRIPTEN__
    SDL_Delay(static_cast<Uint32>(seconds * 1000.0));
#else
    const auto nanoseconds = static_cast<long long>(seconds * 1e9);
    timespec wait{static_cast<time_t>(nanoseconds / 1000000000),
                  static_cast<long>(nanoseconds % 1000000000)};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
#endif
}

void SdlPacerClock::sleep(double seconds) {
    // One timed sleep to just short of the moment, then a spin over what is left. A sleep
    // ends late by the kernel's timer slack and wake-up (tens of microseconds on a quiet
    // machine), so it aims that much early; the spin is never longer than the margin.
    const double until = now() + seconds;
    nap(seconds - spinMargin);
    while (now() < until) {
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
    stretchStart_ = frameStart_ < 0 ? t : frameStart_;
    if (frameStart_ < 0) {
        frameStart_ = t;
        frameMicros_ = 0;
        return 0.0f;
    }
    const double length = std::clamp(t - frameStart_, 0.0, static_cast<double>(longestFrame));
    frameStart_ = t;
    // In whole steps of lengthStep, the remainder carried into the next frame: real time still
    // adds up, differences finer than how well a frame's moment is measured do not reach the
    // game, and the frame lengths of a recorded run repeat enough to keep its replay small.
    const double steps = std::round((length + lengthCarry_) / lengthStep);
    lengthCarry_ += length - steps * lengthStep;
    frameMicros_ = std::llround(steps * lengthStep * 1e6);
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
