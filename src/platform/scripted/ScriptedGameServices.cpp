/*
 * Plays the game-services client in memory: sign-ins follow the scripted outcome, and reports
 * succeed only while authenticated_ is set. State and records change during the call, while
 * completions are posted to the queue and run later.
 */
#include "platform/scripted/ScriptedGameServices.h"

#include "engine/MainThreadQueue.h"

namespace zelk::services {

void ScriptedGameServices::initialize(const GameServicesConfiguration&) {}

void ScriptedGameServices::activate() {}

void ScriptedGameServices::signIn(Completion done) {
    // A failed attempt also clears an earlier sign-in.
    authenticated_ = signInSucceeds_;
    const bool outcome = authenticated_;
    mainThread_.post([done = std::move(done), outcome] { done(outcome); });
}

void ScriptedGameServices::authenticateSilently(Completion done) {
    ++silentSignIns_;
    signIn(std::move(done));
}

void ScriptedGameServices::authenticateLocalUser(Completion done) {
    ++interactiveSignIns_;
    signIn(std::move(done));
}

void ScriptedGameServices::reportScore(std::int64_t score, std::string_view leaderboardId,
                                       Completion done) {
    // A real client refuses reports while nobody is signed in.
    const bool outcome = authenticated_;
    // Refused reports are recorded too, with success false.
    scores_.push_back({score, std::string(leaderboardId), outcome});
    mainThread_.post([done = std::move(done), outcome] { done(outcome); });
}

void ScriptedGameServices::reportProgress(std::string_view achievementId, double percent,
                                          Completion done) {
    // Fixed at the time of the call, so a signOut before the queue runs does not alter the
    // completion's result.
    const bool outcome = authenticated_;
    achievements_.push_back({std::string(achievementId), percent, outcome});
    mainThread_.post([done = std::move(done), outcome] { done(outcome); });
}

void ScriptedGameServices::showLeaderboardUi(std::string_view leaderboardId) {
    // An id of "daily" is recorded as "leaderboard daily".
    screens_.push_back("leaderboard " + std::string(leaderboardId));
}

void ScriptedGameServices::showAchievementsUi() {
    screens_.push_back("achievements");
}

} // namespace zelk::services
