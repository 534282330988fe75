/*
 * Turns a requested link into one that a desktop can open and passes it to the launcher. A store
 * link is rebuilt as a web listing address, and every other link has to pass the https check as it
 * stands. An empty string from the conversion means refusal, which openUrl logs, as it does a
 * launcher failure.
 */
#include "platform/services/DesktopLinkOpener.h"

#include "engine/Log.h"
#include "game/menus/StoreLinks.h"
#include "platform/services/DesktopHooks.h"

namespace zelk::platform {

namespace {

constexpr std::string_view httpsPrefix = "https://";

// An https link with a valid host and no spaces, quotes or control characters.
bool safeHttpsLink(std::string_view url) {
    if (url.substr(0, httpsPrefix.size()) != httpsPrefix) {
        return false;
    }
    for (char c : url) {
        // Where char is signed, a byte such as 0xC3 is negative and would compare as below 0x20,
        // so it is tested unsigned.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '\\' || c == '`') {
            return false;
        }
    }
    const std::string_view rest = url.substr(httpsPrefix.size());
    // With no slash, find gives npos and substr keeps the whole rest.
    return validWebHost(rest.substr(0, rest.find('/')));
}

} // namespace

std::string DesktopLinkOpener::desktopUrl(std::string_view url) const {
    if (url.substr(0, marketPrefix.size()) == marketPrefix) {
        return storeListingUrl(storeWebHost_, url.substr(marketPrefix.size())).value_or("");
    }
    return safeHttpsLink(url) ? std::string(url) : std::string();
}

void DesktopLinkOpener::openUrl(std::string_view url) {
    const std::string target = desktopUrl(url);
    if (target.empty()) {
        log_.write("Link not opened: not a store link or https link with a valid host");
        return;
    }
    if (!launcher_.open(target)) {
        log_.write("Link not opened: the system could not open " + target);
    }
}

} // namespace zelk::platform
