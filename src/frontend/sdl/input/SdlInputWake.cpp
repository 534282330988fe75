#include "frontend/sdl/input/SdlInputWake.h"

#include <SDL.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>
#include <cerrno>
#include <ctime>
#include <poll.h>
#endif

namespace zelk::window {

SdlInputWake::SdlInputWake(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
        info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) {
        connection_ = ConnectionNumber(info.info.x11.display);
    }
#else
    (void)window;
#endif
}

void SdlInputWake::pump() {
    SDL_PumpEvents();
}

bool SdlInputWake::canWait() {
    return connection_ >= 0 && SDL_NumJoysticks() == 0;
}

bool SdlInputWake::waitForInput(double seconds) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (seconds <= 0) {
        return false;
    }
    const auto nanoseconds = static_cast<long long>(seconds * 1e9);
    const timespec timeout{static_cast<time_t>(nanoseconds / 1000000000),
                           static_cast<long>(nanoseconds % 1000000000)};
    pollfd watched{connection_, POLLIN, 0};
    const int ready = ppoll(&watched, 1, &timeout, nullptr);
    if (ready < 0) {
        if (errno == EINTR) {
            return true; // a signal: read what it may have brought, then wait on
        }
        connection_ = -1; // cannot be waited on: the clock waits in slices
        return false;
    }
    if (ready > 0 && (watched.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        connection_ = -1; // the display has gone: SDL reports it; do not wake on it again
    }
    return ready > 0;
#else
    (void)seconds;
    return false;
#endif
}

} // namespace zelk::window
