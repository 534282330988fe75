/*
 * Fills GPGSIds from the settings by position, so the order here must match the struct's field
 * order.
 */
#include "game/services/GPGSIds.h"

#include "config/Settings.h"

namespace zelk {

GPGSIds gpgsIdsFrom(const GameServiceIds& settings) {
    return {settings.leaderboardHighScore, settings.achievementHighScore50,
            settings.achievementHighScore100, settings.achievementCollect50Coins,
            settings.achievementCollect100Coins};
}

} // namespace zelk
