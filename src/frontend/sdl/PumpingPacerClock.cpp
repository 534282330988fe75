#include "frontend/sdl/PumpingPacerClock.h"

#include <SDL.h>
#include <algorithm>

namespace zelk::window {

void PumpingPacerClock::sleep(double seconds) {
    const double until = inner_.now() + seconds;
    for (double left = seconds; left > 0; left = until - inner_.now()) {
        inner_.sleep(std::min(left, slice));
        SDL_PumpEvents();
    }
}

} // namespace zelk::window
