#pragma once
// The identifiers of the leaderboard and the four achievements, as the game-services provider
// assigned them. The values are deployment settings.

#include <string>

namespace zelk {

struct GameServiceIds;

struct GPGSIds {
    std::string leaderboard_zelk_drift_high_score;
    std::string achievement_achieve_high_score_50;
    std::string achievement_achieve_high_score_100;
    std::string achievement_collect_50_coins;
    std::string achievement_collect_100_coins;
};

GPGSIds gpgsIdsFrom(const GameServiceIds& settings);

} // namespace zelk
