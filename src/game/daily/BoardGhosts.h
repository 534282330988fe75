#pragma once
// Ghosts from the leaderboard for the daily run: the start screen's chooser asks for the one
// the player picked, and the launch fetches, checks and races it. The answer, or why there is
// none (the player's own ghost is raced then), comes later on the main thread, as a note in
// the launch's DailyRunState.

#include "game/daily/DailyRun.h"

#include <cstdint>

namespace zelk {

class BoardGhosts {
public:
    virtual ~BoardGhosts() = default;
    // The ghost of the daily runs of `seed` from now on. Asking again for what is already
    // raced, or on its way, does nothing.
    virtual void chooseDaily(GhostChoice choice, std::uint64_t seed) = 0;
};

} // namespace zelk
