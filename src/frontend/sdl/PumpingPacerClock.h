#pragma once
// The interactive loop's pacer clock: it has SDL read the system's input during the wait, as
// it comes. SDL stamps an event when it reads it (X11 events carry no stamp SDL keeps), so
// without this a press made during the wait would be stamped when the next frame polls, and
// could not act in the fixed step it was made in.
//
// Where the input's connection can be waited on, the wait sleeps until input comes or until
// a slice before the moment, whichever is first: the main thread wakes only to read. Where it
// cannot (a pad is plugged in, and SDL reads pads only when asked), it waits in slices of at
// most a millisecond and has SDL read between them. Either way the last slice ends on the
// moment with an exact sleep, and input is read within about a slice of its coming.

#include "frontend/sdl/FramePacer.h"

namespace zelk::window {

// What the pacer clock reads input from.
class InputWake {
public:
    virtual ~InputWake() = default;
    // Has SDL read the input that has come (and stamp it now).
    virtual void pump() = 0;
    // Whether waitForInput can be used now.
    virtual bool canWait() = 0;
    // Returns when input has come (true) or after `seconds` (false), whichever is first.
    virtual bool waitForInput(double seconds) = 0;
};

class PumpingPacerClock : public PacerClock {
public:
    static constexpr double slice = 0.001; // seconds

    PumpingPacerClock(PacerClock& inner, InputWake& input) : inner_(inner), input_(input) {}
    double now() override { return inner_.now(); }
    void sleep(double seconds) override;

private:
    // Both end at least a slice before `until`, `left` seconds away.
    void waitInSlices(double until, double left);
    void waitForInput(double until, double left);

    PacerClock& inner_;
    InputWake& input_;
};

} // namespace zelk::window
