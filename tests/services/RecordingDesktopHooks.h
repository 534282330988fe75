#pragma once
// The window front end's clipboard and link launcher, recording what the desktop stand-ins
// hand them.

#include "platform/services/DesktopHooks.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::testing {

struct RecordingClipboard : platform::Clipboard {
    bool setText(std::string_view text) override {
        copied = std::string(text);
        return true;
    }
    std::optional<std::string> copied; // the last text; none before the first
};

struct RecordingLauncher : platform::UrlLauncher {
    bool open(std::string_view url) override {
        opened.emplace_back(url);
        return true;
    }
    std::vector<std::string> opened; // every link, in order
};

} // namespace zelk::testing
