/*
 * Signs the player in when the manager is created or first started and remembers the outcome. An
 * outcome ends in OnConnectionResponse, which stores 1 or 0 under keys::FirstTimeLogin and, when
 * signed in, reports the stored best score. The silent attempt in start() falls back to the
 * client's own sign-in when it fails. The surviving instance sits in the world's statics, where
 * jibunGO and the duplicate check look it up.
 */
#include "game/services/GooglePlayManager.h"

#include "engine/Contract.h"
#include "engine/World.h"
#include "game/run/PreferenceKeys.h"
#include "game/run/PreferenceStores.h"
#include "game/services/GPGSIds.h"
#include "game/services/GameServicesClient.h"
#include "game/services/LaunchSingleton.h"

namespace zelk {

engine::GameObject* GooglePlayManager::jibunGO(engine::World& world) {
    const GooglePlayManager* instance = world.statics().get<GooglePlayManager>();
    return instance ? &instance->gameObject() : nullptr;
}

bool GooglePlayManager::isSurvivor() const {
    return world().statics().get<GooglePlayManager>() == this;
}

void GooglePlayManager::created() {
    ZELK_EXPECT(client && plainStore && encryptedStore,
                "the scene gives the GooglePlayManager its client and both stores");
    client->initialize(GameServicesConfiguration{});
    client->activate();
    // Runs before the duplicate check, so a copy from a reloaded scene also refreshes the stored
    // flag and reports the best score before it goes.
    OnConnectionResponse(client->isAuthenticated());

    if (!jibunGO(world())) {
        gameObject().keepAcrossLoads();
        world().statics().set<GooglePlayManager>(this);
    } else if (!isSurvivor()) {
        removeDuplicateManager(gameObject());
    }
}

void GooglePlayManager::start() {
    // A copy that is on its way out must not start a sign-in, since the completion below holds
    // `this`.
    if (!isSurvivor() || client->isAuthenticated()) {
        return;
    }
    client->authenticateSilently([this](bool success) {
        if (!success) {
            OnConnectClick();
            return;
        }
        OnConnectionResponse(client->isAuthenticated());
        client->setGravityForPopups(popupGravityBottom);
    });
}

void GooglePlayManager::OnConnectClick() {
    client->authenticateLocalUser([this](bool success) { OnConnectionResponse(success); });
}

void GooglePlayManager::OnConnectionResponse(bool authenticated) {
    if (!authenticated) {
        plainStore->SetInt(keys::FirstTimeLogin, 0);
        return;
    }
    plainStore->SetInt(keys::FirstTimeLogin, 1);
    ReportingScore();
    client->setGravityForPopups(popupGravityBottom);
}

void GooglePlayManager::ReportingScore() {
    // With no stored high score, 0 is reported.
    const std::int32_t best =
        encryptedStore->HasKey(keys::HighScore) ? encryptedStore->GetInt(keys::HighScore) : 0;
    ReportScore(best);
}

void GooglePlayManager::ReportScore(std::int64_t score) {
    // The log outlives every copy of this manager, so the completion holds it, not `this`.
    engine::Log& log = world().log();
    client->reportScore(score, ids.leaderboard_zelk_drift_high_score, [&log](bool success) {
        log.write(std::string("Reported score to leaderboard") + (success ? "True" : "False"));
    });
}

void GooglePlayManager::ShowLeaderBoard() {
    // The stored flag just picks the branch. OnLeaderboardClick asks the client again, so a 1 left
    // from an earlier sign-in leads to a new sign-in, not to the screen.
    if (plainStore->GetInt(keys::FirstTimeLogin) == 1) {
        OnLeaderboardClick();
    } else {
        OnConnectClick();
    }
}

void GooglePlayManager::OnLeaderboardClick() {
    if (client->isAuthenticated()) {
        client->showLeaderboardUi(ids.leaderboard_zelk_drift_high_score);
    } else {
        OnConnectClick();
    }
}

void GooglePlayManager::OnAchievementClick() {
    // Signed out, the click does nothing; no sign-in is started here.
    if (client->isAuthenticated()) {
        client->showAchievementsUi();
    }
}

void GooglePlayManager::UnlockAchievement(const std::string& achievementID) {
    engine::Log& log = world().log();
    client->reportProgress(achievementID, 100.0, [&log](bool success) {
        log.write(std::string("Achievement Unlocked") + (success ? "True" : "False"));
    });
}

} // namespace zelk
