#pragma once
// Paces interactive play to the game's frame-rate target and measures each frame's real
// length. Game speed does not depend on the rate: the engine advances by the measured length
// in fixed steps. With vsync at the target rate the swap does the waiting; otherwise the
// pacer sleeps until the next frame is due on a steady schedule (no drift from rounding).
// Scripted runs do not use it: they give exact frame lengths and run as fast as they can.

#include <cstdint>

namespace zelk::window {

class PacerClock {
public:
    virtual ~PacerClock() = default;
    virtual double now() = 0; // seconds
    // Returns when `seconds` have passed, as close to that moment as the clock can.
    virtual void sleep(double seconds) = 0;
    // Returns about `seconds` later, maybe somewhat after: for waits whose end is not a
    // frame's moment (the slices of a longer wait), so no time is spent hitting it exactly.
    virtual void nap(double seconds) { sleep(seconds); }
};

// SDL's high-resolution counter and the system's sleep.
class SdlPacerClock : public PacerClock {
public:
    static constexpr double spinMargin = 60e-6; // the most a sleep hands to the spin
    double now() override;
    void sleep(double seconds) override;
    void nap(double seconds) override; // one timed sleep, no spin
};

class FramePacer {
public:
    static constexpr int defaultFrameRate = 60;
    static constexpr float longestFrame = 0.25f; // a stall (window drag, debugger) counts as this
    // Frame lengths go to the game in these steps (a quarter millisecond: finer than a frame's
    // moment is measured on a busy machine, coarse enough that a replay codes a window's
    // lengths in a few bits each).
    static constexpr double lengthStep = 250e-6;

    explicit FramePacer(PacerClock& clock) : clock_(clock) {}

    // The target in frames per second for a requested rate (the engine's -1 means default).
    static int effectiveRate(int requested);

    // Call at the top of each frame, before reading its events: the real length of the frame
    // before, in seconds (in steps of lengthStep).
    float beginFrame();
    // The same length in whole microseconds, exactly a whole number of steps: what the game is
    // handed (a float's rounding would now and then give a microsecond more or less).
    std::int64_t frameMicros() const { return frameMicros_; }
    // The stretch of real time that length measured, on the clock: from the start of the frame
    // before to this one's (empty at the first frame). The frame's events were made in it.
    double stretchStart() const { return stretchStart_; }
    double frameStart() const { return frameStart_; }
    // Call after presenting: waits until the next frame of `requestedRate` is due, unless the
    // swap already waits for vsync at that rate.
    void endFrame(int requestedRate, bool vsyncPaces);

private:
    PacerClock& clock_;
    double frameStart_ = -1;
    double stretchStart_ = -1;
    double nextDue_ = -1;
    double lengthCarry_ = 0;
    std::int64_t frameMicros_ = 0;
};

} // namespace zelk::window
