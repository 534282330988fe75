#pragma once
// Opens links on a desktop. Desktops do not know "market:" store links, so those open the
// store's web listing of the same package instead. Only well-formed https links leave the game.

#include "game/services/ShareAndLinks.h"

#include <string>

namespace engine {
class Log;
}

namespace zelk::platform {

class UrlLauncher;

class DesktopLinkOpener : public LinkOpener {
public:
    DesktopLinkOpener(UrlLauncher& launcher, std::string storeWebHost, engine::Log& log)
        : launcher_(launcher), storeWebHost_(std::move(storeWebHost)), log_(log) {}

    void openUrl(std::string_view url) override;

    // The link a desktop opens for `url`; empty when it will not open it.
    std::string desktopUrl(std::string_view url) const;

private:
    UrlLauncher& launcher_;
    std::string storeWebHost_;
    engine::Log& log_;
};

} // namespace zelk::platform
