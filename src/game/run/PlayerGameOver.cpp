// The end of a run: touching an object tagged "DeathZone" saves the coin balance with the
// equipped skin's coin bonus and a new best score, opens the game-over menu and reports the
// achievements the run earned. It runs once per run: a second contact would take the bonus
// of the bonus and save the balance again. What the frame saves is kept as one group, closed
// at the end of the frame (lateUpdate).
#include "engine/Math.h"
#include "engine/World.h"
#include "game/menus/LevelManager.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/EquippedSkin.h"
#include "game/run/PlayerController.h"
#include "game/run/PreferenceKeys.h"
#include "game/run/PreferenceStores.h"
#include "game/services/GooglePlayManager.h"

namespace zelk {

void PlayerController::collisionEnter(engine::GameObject& other) {
    if (other.compareTag(tags::DeathZone)) {
        GameOver(other);
        return;
    }
    if (tags::isPlatformTag(other.tag())) {
        lastTrackTag = other.tag(); // tags are constants or interned: the view stays valid
    }
}

void PlayerController::lateUpdate() {
    gameOverSaves_.close();
}

void PlayerController::disabled() {
    gameOverSaves_.close();
}

void PlayerController::GameOver(engine::GameObject& other) {
    if (!alive) {
        return;
    }
    alive = false;
    gameOverSaves_.open(saveGroups);
    deathCause = other.name();
    deathCause += " after ";
    deathCause += lastTrackTag;

    if (BGM) {
        BGM->setVolume(0.5f);
    }

    // The stores are optional (a run without them saves nothing): skin 1 without the plain one.
    const int skin = plainStore ? equippedSkin(*plainStore) : 1;
    if (skin == 2) {
        additionalCoinCountEffect =
            engine::roundToInt(static_cast<float>(additionalCoinCountEffect) * 0.05f);
    } else if (skin == 3) {
        additionalCoinCountEffect =
            engine::roundToInt(static_cast<float>(additionalCoinCountEffect) * 0.1f);
    } else {
        additionalCoinCountEffect = 0;
    }
    const std::int32_t balance = engine::saturatingAdd(CoinCount, additionalCoinCountEffect);
    if (encryptedStore) {
        encryptedStore->SetInt(keys::CoinCountPP, balance);
    }

    if (theLevelManager) {
        theLevelManager->OpenMenuMastahRestarto();
    }

    if (scoreVal > highScore && encryptedStore) {
        encryptedStore->SetInt(keys::HighScore, engine::roundToInt(scoreVal));
    }

    GooglePlayManager* gp = theLevelManager ? theLevelManager->theGPManager : nullptr;
    if (!gp) {
        return;
    }
    const GPGSIds& ids = gp->ids;
    if (scoreVal >= 50) {
        gp->UnlockAchievement(ids.achievement_achieve_high_score_50);
    }
    if (scoreVal >= 100) {
        gp->UnlockAchievement(ids.achievement_achieve_high_score_100);
    }
    if (balance >= 50) {
        gp->UnlockAchievement(ids.achievement_collect_50_coins);
    }
    if (balance >= 100) {
        gp->UnlockAchievement(ids.achievement_collect_100_coins);
    }
}

} // namespace zelk
