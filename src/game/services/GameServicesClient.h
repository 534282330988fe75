#pragma once
// The game-services client (sign-in, leaderboard, achievements and their screens), as the
// game uses it. Implementations deliver every completion on the main thread, through the
// world's main-thread queue, exactly once per call.

#include "game/services/RunLink.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace zelk {

// Built with no options; the game never sets any.
struct GameServicesConfiguration {};

// Where the client's own popups appear (the Android gravity value BOTTOM).
inline constexpr int popupGravityBottom = 80;

class GameServicesClient {
public:
    using Completion = std::function<void(bool success)>;

    virtual ~GameServicesClient() = default;

    // Initialising again keeps an existing sign-in.
    virtual void initialize(const GameServicesConfiguration& configuration) = 0;
    virtual void activate() = 0;
    virtual bool isAuthenticated() = 0;
    // Shows no sign-in screen.
    virtual void authenticateSilently(Completion done) = 0;
    // May show the client's sign-in screen.
    virtual void authenticateLocalUser(Completion done) = 0;
    virtual void setGravityForPopups(int gravity) = 0;
    virtual void reportScore(std::int64_t score, std::string_view leaderboardId,
                             Completion done) = 0;
    // 100 percent unlocks the achievement.
    virtual void reportProgress(std::string_view achievementId, double percent,
                                Completion done) = 0;
    virtual void showLeaderboardUi(std::string_view leaderboardId) = 0;
    virtual void showAchievementsUi() = 0;

    // This install's best run as a server verified and stored it, for Share; nothing when no
    // server holds it (a local profile, a report not yet answered or refused).
    virtual std::optional<SharedRun> sharedRun() const { return std::nullopt; }
};

} // namespace zelk
