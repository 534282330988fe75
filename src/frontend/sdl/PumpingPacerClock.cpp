#include "frontend/sdl/PumpingPacerClock.h"

#include <SDL.h>
#include <algorithm>

namespace zelk::window {

void PumpingPacerClock::sleep(double seconds) {
    // Only the last slice ends on the moment; the ones before it end near enough, so each
    // does not spend the spin of an exact sleep (a frame's wait has some fifteen of them).
    // A nap leaves at least a slice to go, so one that ends late does not overshoot.
    const double until = inner_.now() + seconds;
    double left = seconds;
    for (; left > 2 * slice; left = until - inner_.now()) {
        inner_.nap(slice);
        SDL_PumpEvents();
    }
    if (left > slice) {
        inner_.nap(left - slice);
        SDL_PumpEvents();
    }
    const double last = until - inner_.now();
    if (last > 0) {
        inner_.sleep(last);
        SDL_PumpEvents();
    }
}

} // namespace zelk::window
