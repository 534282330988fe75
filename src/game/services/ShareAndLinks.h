#pragma once
// Sharing a text and opening a link: the two ways the menus reach outside the game.

#include <string>
#include <string_view>

namespace zelk {

// A plain-text send: started directly, not through a chooser.
struct ShareIntent {
    std::string type = "text/plain";
    std::string subject;
    std::string text;
};

class ShareService {
public:
    virtual ~ShareService() = default;
    virtual void startShare(const ShareIntent& intent) = 0;
};

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // The link is handed over as a whole; it never passes through a shell.
    virtual void openUrl(std::string_view url) = 0;
};

} // namespace zelk
