#pragma once
// The interactive loop's pacer clock: it waits in slices of at most a millisecond and has SDL
// read the system's input between them. SDL stamps an event when it reads it (X11 events carry
// no stamp SDL keeps), so without this a press made during the wait would be stamped when the
// next frame polls, and could not act in the fixed step it was made in.

#include "frontend/sdl/FramePacer.h"

namespace zelk::window {

class PumpingPacerClock : public PacerClock {
public:
    static constexpr double slice = 0.001; // seconds

    explicit PumpingPacerClock(PacerClock& inner) : inner_(inner) {}
    double now() override { return inner_.now(); }
    void sleep(double seconds) override;

private:
    PacerClock& inner_;
};

} // namespace zelk::window
