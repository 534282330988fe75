#pragma once
// Share and open-link for headless runs and tests: both only record what was asked.

#include "game/services/ShareAndLinks.h"

#include <string>
#include <vector>

namespace zelk::services {

class ScriptedLinks : public ShareService, public LinkOpener {
public:
    void startShare(const ShareIntent& intent) override { shares_.push_back(intent); }
    void openUrl(std::string_view url) override { opened_.emplace_back(url); }

    const std::vector<ShareIntent>& shares() const { return shares_; }
    const std::vector<std::string>& opened() const { return opened_; }

private:
    std::vector<ShareIntent> shares_;
    std::vector<std::string> opened_;
};

} // namespace zelk::services
