#include "frontend/sdl/PumpingPacerClock.h"

namespace zelk::window {

void PumpingPacerClock::sleep(double seconds) {
    const double until = inner_.now() + seconds;
    if (input_.canWait()) {
        waitForInput(until, seconds);
    } else {
        waitInSlices(until, seconds);
    }
    const double last = until - inner_.now();
    if (last > 0) {
        inner_.sleep(last);
        input_.pump();
    }
}

void PumpingPacerClock::waitForInput(double until, double left) {
    // Read first what came since the frame's poll: the connection then tells of what comes next.
    // A wait shorter than shortestWait is left to the exact sleep (it would only spin).
    constexpr double shortestWait = 20e-6;
    input_.pump();
    for (; left > slice + shortestWait; left = until - inner_.now()) {
        if (!input_.canWait()) { // a pad came in, or the connection went
            waitInSlices(until, left);
            return;
        }
        if (input_.waitForInput(left - slice)) {
            input_.pump();
        }
    }
}

void PumpingPacerClock::waitInSlices(double until, double left) {
    // Only the last slice ends on the moment; the ones before it end near enough, so each
    // does not spend the spin of an exact sleep (a frame's wait has some fifteen of them).
    // A nap leaves at least a slice to go, so one that ends late does not overshoot.
    for (; left > 2 * slice; left = until - inner_.now()) {
        inner_.nap(slice);
        input_.pump();
    }
    if (left > slice) {
        inner_.nap(left - slice);
        input_.pump();
    }
}

} // namespace zelk::window
