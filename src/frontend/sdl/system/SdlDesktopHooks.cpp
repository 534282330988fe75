/*
 * Passes text and links to SDL, copying each view first because SDL needs a terminated string;
 * SDL's 0 means success.
 */
#include "frontend/sdl/system/SdlDesktopHooks.h"

#include <SDL.h>
#include <string>

namespace zelk::window {

bool SdlClipboard::setText(std::string_view text) {
    const std::string copy(text);
    return SDL_SetClipboardText(copy.c_str()) == 0;
}

bool SdlUrlLauncher::open(std::string_view url) {
    const std::string copy(url);
    return SDL_OpenURL(copy.c_str()) == 0;
}

} // namespace zelk::window
