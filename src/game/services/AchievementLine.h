#pragma once
// One line of an achievements screen, as every game-services client draws it: a tick for an
// unlocked achievement, a ring and "locked" for the others.

#include <string>
#include <string_view>

namespace zelk {

inline std::string achievementLine(bool unlocked, std::string_view title) {
    return unlocked ? "\u2713  " + std::string(title)
                    : "\u25cb  " + std::string(title) + "  (locked)";
}

} // namespace zelk
