/*
 * Keeps up to four controllers open, each in a fixed slot that stays its own until it is closed.
 * Opening goes by SDL's device index, which shifts as pads come and go, so the instance id is
 * stored and closing and lookup go by that.
 */
#include "frontend/sdl/input/Gamepads.h"

#include <SDL.h>

namespace zelk::window {

Gamepads::~Gamepads() {
    for (Pad& pad : pads_) {
        if (pad.controller) {
            SDL_GameControllerClose(pad.controller);
        }
    }
    if (started_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

bool Gamepads::start() {
    // SDL counts subsystem starts, so one successful start is matched by the single quit in the
    // destructor; a failed start can be tried again.
    if (!started_) {
        started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }
    return started_;
}

int Gamepads::open(int deviceIndex) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0) {
        return -1;
    }
    // Checked before a free slot is sought, so a pad reported twice is not opened twice.
    if (const int slot = slotOf(id); slot >= 0) {
        return slot;
    }
    for (int slot = 0; slot < maxPads; ++slot) {
        Pad& pad = pads_[static_cast<std::size_t>(slot)];
        if (!pad.controller) {
            pad.controller = SDL_GameControllerOpen(deviceIndex);
            if (!pad.controller) {
                return -1;
            }
            pad.instanceId = id;
            return slot;
        }
    }
    return -1;
}

int Gamepads::close(std::int32_t instanceId) {
    const int slot = slotOf(instanceId);
    if (slot >= 0) {
        Pad& pad = pads_[static_cast<std::size_t>(slot)];
        SDL_GameControllerClose(pad.controller);
        // Emptying the slot frees it for the next pad and keeps the destructor from closing this
        // controller again.
        pad = {};
    }
    return slot;
}

int Gamepads::slotOf(std::int32_t instanceId) const {
    for (int slot = 0; slot < maxPads; ++slot) {
        const Pad& pad = pads_[static_cast<std::size_t>(slot)];
        if (pad.controller && pad.instanceId == instanceId) {
            return slot;
        }
    }
    return -1;
}

int Gamepads::count() const {
    int n = 0;
    for (const Pad& pad : pads_) {
        n += pad.controller ? 1 : 0;
    }
    return n;
}

} // namespace zelk::window
