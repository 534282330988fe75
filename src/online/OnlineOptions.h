#pragma once
// What either online client (the desktop's over its own thread, the page's over fetch) is told
// about the launch.

#include "game/services/RunLink.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelk::online {

// A line of a screen, and the rank of the all-time board's run it names (0: none), which the
// screen may offer to race.
struct ScreenLine {
    std::string text;
    std::int64_t allTimeRank = 0;
};
// Shows a screen of text lines in the game (the in-game panel), with a share of a run of the
// board when there is one to share; may be empty.
using ScreenPresenter = std::function<void(std::string title, std::vector<ScreenLine> lines,
                                           std::optional<SharedRun> shareable)>;

struct OnlineOptions {
    std::string serverUrl;
    std::string displayName;
    std::filesystem::path bestReplay;      // the file of the best run's replay
    std::filesystem::path dailyBestReplay; // the file of the day's best daily run, if any
    std::vector<std::pair<std::string, std::string>> achievementTitles; // id, title
    std::function<std::int64_t()> nowSeconds; // the clock requests are signed with
};

} // namespace zelk::online
