#pragma once
// The game-services client of headless runs and tests. Sign-ins succeed or fail as the script
// says (by default they fail, as with no network); everything reported is recorded with its
// outcome. Completions go through the world's main-thread queue.

#include "game/services/GameServicesClient.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class MainThreadQueue;
}

namespace zelk::services {

class ScriptedGameServices : public GameServicesClient {
public:
    struct ScoreReport {
        std::int64_t score;
        std::string leaderboardId;
        bool success;
    };
    struct AchievementReport {
        std::string achievementId;
        double percent;
        bool success;
    };

    explicit ScriptedGameServices(engine::MainThreadQueue& mainThread) : mainThread_(mainThread) {}

    // The outcome of the sign-ins from now on.
    void setSignInOutcome(bool success) { signInSucceeds_ = success; }
    bool signInOutcome() const { return signInSucceeds_; }
    // The client forgets the player (as after a sign-out elsewhere).
    void signOut() { authenticated_ = false; }

    void initialize(const GameServicesConfiguration& configuration) override;
    void activate() override;
    bool isAuthenticated() override { return authenticated_; }
    void authenticateSilently(Completion done) override;
    void authenticateLocalUser(Completion done) override;
    void setGravityForPopups(int gravity) override { popupGravity_ = gravity; }
    void reportScore(std::int64_t score, std::string_view leaderboardId, Completion done) override;
    void reportProgress(std::string_view achievementId, double percent, Completion done) override;
    void showLeaderboardUi(std::string_view leaderboardId) override;
    void showAchievementsUi() override;
    std::optional<SharedRun> sharedRun() const override { return sharedRun_; }
    // What a server would have said it stored of the best run (tests of Share).
    void setSharedRun(std::optional<SharedRun> run) { sharedRun_ = std::move(run); }

    bool signedIn() const { return authenticated_; }
    int silentSignIns() const { return silentSignIns_; }
    int interactiveSignIns() const { return interactiveSignIns_; }
    int popupGravity() const { return popupGravity_; }
    const std::vector<ScoreReport>& scores() const { return scores_; }
    const std::vector<AchievementReport>& achievements() const { return achievements_; }
    const std::vector<std::string>& screensOpened() const { return screens_; }

private:
    void signIn(Completion done);

    engine::MainThreadQueue& mainThread_;
    bool signInSucceeds_ = false;
    bool authenticated_ = false;
    int silentSignIns_ = 0;
    int interactiveSignIns_ = 0;
    int popupGravity_ = 0;
    std::vector<ScoreReport> scores_;
    std::vector<AchievementReport> achievements_;
    std::vector<std::string> screens_;
    std::optional<SharedRun> sharedRun_;
};

} // namespace zelk::services
