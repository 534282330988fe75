#pragma once
// One line of an achievements screen, as every game-services client draws it: a tick for an
// unlocked achievement, a ring and "locked" for the others; and the titles the lines show.

#include "config/Settings.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelk {

inline std::string achievementLine(bool unlocked, std::string_view title) {
    return unlocked ? "\u2713  " + std::string(title)
                    : "\u25cb  " + std::string(title) + "  (locked)";
}

// Each achievement's identifier with its title.
inline std::vector<std::pair<std::string, std::string>>
achievementTitles(const GameServiceIds& ids) {
    return {{ids.achievementHighScore50, "Score 50 in a run"},
            {ids.achievementHighScore100, "Score 100 in a run"},
            {ids.achievementCollect50Coins, "Own 50 coins"},
            {ids.achievementCollect100Coins, "Own 100 coins"}};
}

} // namespace zelk
