#pragma once
// The window's input as the pacer clock waits for it: SDL reads it, and on X11 the wait is
// poll() on the display's connection, which is what SDL's own event wait does. Nothing else
// on the main thread talks to the display during the pacer's wait, and the clock has SDL read
// everything Xlib holds before it waits, so the connection becomes readable exactly when the
// next event comes. With a joystick plugged in the wait is refused: SDL reads joysticks only
// when asked, and the clock then waits in slices. So it is without an X11 display.

#include "frontend/sdl/PumpingPacerClock.h"

struct SDL_Window;

namespace zelk::window {

class SdlInputWake : public InputWake {
public:
    explicit SdlInputWake(SDL_Window* window);
    void pump() override;
    bool canWait() override;
    bool waitForInput(double seconds) override;

private:
    int connection_ = -1; // the display's file descriptor, or -1 when it cannot be waited on
};

} // namespace zelk::window
