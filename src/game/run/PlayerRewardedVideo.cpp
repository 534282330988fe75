// The rewarded video of the player: a finished video pays the amount on offer into the coin
// balance, which is saved at once; the amount shrinks 200, 150, 100, 50, 25, then the offer
// is withdrawn.

#include "engine/Math.h"
#include "engine/World.h"
#include "game/run/PlayerController.h"
#include "game/run/PreferenceKeys.h"
#include "game/run/PreferenceStores.h"
#include "game/services/AdNetwork.h"

#include <string>

namespace zelk {

void PlayerController::RewardedVideoSetUp() {
    if (!ads || !plainStore || !encryptedStore || !rewardingAdsButton || !rewardingAmtText) {
        return; // a scene without the reward button (the run's own tests)
    }
    ads->initialize(gameId, testMode);
    if (!plainStore->HasKey(keys::RewardingCoin)) {
        plainStore->SetInt(keys::RewardingCoin, 200);
    }
    rewardingAmtInt = plainStore->GetInt(keys::RewardingCoin);
    if (rewardingAmtInt > 0) {
        rewardingAdsButton->setActive(true);
        rewardingAmtText->text = std::to_string(rewardingAmtInt);
    } else {
        rewardingAdsButton->setActive(false);
    }
}

void PlayerController::ShowRewardingAd() {
    startRoutine(WaitForRewardingAd());
}

engine::Routine PlayerController::WaitForRewardingAd() {
    while (!ads->isReady(placementRId)) {
        co_await engine::nextFrame();
    }
    const PlacementContent* content = ads->placementContent(placementRId);
    if (!content || !content->showable) {
        co_return;
    }
    // The outcome may come after this scene is gone (a restart while the video plays): it is
    // then dropped, and the amount on offer stays for the next video.
    std::weak_ptr<PlayerController*> self = self_;
    ads->show(*content, [self](ShowResult result) {
        if (auto player = self.lock()) {
            (*player)->AdRFinished(result);
        }
    });
}

void PlayerController::AdRFinished(ShowResult result) {
    if (result != ShowResult::Finished) {
        return;
    }
    if (!plainStore->HasKey(keys::RewardingCoin)) {
        plainStore->SetInt(keys::RewardingCoin, 200);
    }
    rewardingAmtInt = plainStore->GetInt(keys::RewardingCoin);
    CoinCount = engine::saturatingAdd(CoinCount, rewardingAmtInt);
    updateCoinStringText();
    encryptedStore->SetInt(keys::CoinCountPP, CoinCount);
    if (rewardingAmtInt > 50) {
        rewardingAmtInt -= 50;
    } else if (rewardingAmtInt >= 25) {
        rewardingAmtInt -= 25;
    }
    if (rewardingAmtInt <= 0) {
        rewardingAmtInt = 0;
        rewardingAdsButton->setActive(false);
    }
    plainStore->SetInt(keys::RewardingCoin, rewardingAmtInt);
    rewardingAmtText->text = std::to_string(rewardingAmtInt);
}

} // namespace zelk
