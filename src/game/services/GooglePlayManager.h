#pragma once
// Signs the player in to the game services, reports the best score whenever it finds the player
// signed in, reports unlocked achievements and opens the client's two screens. One instance
// lives for the whole launch; a copy that comes with a reloaded scene re-checks the sign-in and
// then removes itself.

#include "engine/Behaviour.h"
#include "game/services/GPGSIds.h"

#include <cstdint>
#include <string>

namespace engine {
class GameObject;
}

namespace zelk {

class GameServicesClient;
class PlainPreferenceStore;
class EncryptedPreferenceStore;

class GooglePlayManager : public engine::Behaviour {
public:
    // Set by the scene, all three required (checked when it is created).
    GameServicesClient* client = nullptr;
    PlainPreferenceStore* plainStore = nullptr;
    EncryptedPreferenceStore* encryptedStore = nullptr;
    GPGSIds ids; // a copy: the surviving instance outlives every scene

    // The object holding the surviving instance; null until the first one is created.
    static engine::GameObject* jibunGO(engine::World& world);

    void created() override;
    void start() override;

    void OnConnectClick();
    void ReportingScore();
    void ReportScore(std::int64_t score);
    void ShowLeaderBoard();
    void OnLeaderboardClick();
    void OnAchievementClick();
    void UnlockAchievement(const std::string& achievementID);

private:
    void OnConnectionResponse(bool authenticated);
    bool isSurvivor() const;
};

} // namespace zelk
