#pragma once
// What the desktop stand-ins need from the window front end: the system clipboard and the
// system's way to open a link (SDL_SetClipboardText and SDL_OpenURL there). Neither passes
// anything through a shell.

#include <string_view>

namespace zelk::platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // False when the system refused the text.
    virtual bool setText(std::string_view text) = 0;
};

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // False when the system could not open the link.
    virtual bool open(std::string_view url) = 0;
};

} // namespace zelk::platform
