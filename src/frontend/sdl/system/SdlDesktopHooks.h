#pragma once
// The system clipboard and link opening through SDL, for the desktop share and link services.
// Links go to SDL_OpenURL as they are, never through a shell.

#include "platform/services/DesktopHooks.h"

namespace zelk::window {

class SdlClipboard : public platform::Clipboard {
public:
    bool setText(std::string_view text) override;
};

class SdlUrlLauncher : public platform::UrlLauncher {
public:
    bool open(std::string_view url) override;
};

} // namespace zelk::window
