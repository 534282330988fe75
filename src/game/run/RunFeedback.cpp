#include "game/run/RunFeedback.h"

#include "engine/Audio.h"
#include "engine/World.h"
#include "game/SceneRefCheck.h"
#include "game/run/PlayerController.h"
#include "game/track/PlatformManager.h"

namespace zelk {

namespace {

int headingOf(const PlayerController& p) {
    return p.forwardingXMode    ? 0
           : p.forwardingZMode  ? 1
           : p.backwardingXMode ? 2
           : p.backwardingZMode ? 3
                                : -1;
}

} // namespace

void RunFeedback::connect(const RunFeedbackRefs& refs) {
    static_cast<RunFeedbackRefs&>(*this) = refs;
    requireSceneRefs("RunFeedback", {{"player", player}, {"generator", generator}});
}

void RunFeedback::start() {
    // Every click of a menu button is heard; the listener goes with the scene.
    world().ui().clickListener = [this](const engine::UiElement&) { play(sounds.click); };
}

void RunFeedback::buzz(HapticCue cue) {
    if (haptics) {
        haptics->pulse(cue);
    }
}

void RunFeedback::play(engine::AudioSource* source) {
    if (source) {
        source->play(); // silent when sound is off: the sources are under the music object
    }
}

void RunFeedback::pressed() {
    // Refused silently: the bar it could not pay from flashes.
    if (player->alive && player->energy() <= 0.0f && energyBar) {
        refusedAge_ = 0;
    }
}

void RunFeedback::lateUpdate() {
    const float dt = world().time().unscaledDeltaTime;
    if (!watching_) {
        // The first frame: the player has loaded its balance and best; nothing has happened yet.
        watching_ = true;
        heading_ = headingOf(*player);
        level_ = generator->currentLevel;
        coins_ = player->CoinCount;
        rewardOffer_ = player->rewardingAmount();
        alive_ = player->alive;
        bestAtStart_ = player->highScore;
        if (energyBar) {
            barColour_ = energyBar->colour;
        }
    } else {
        watchRun();
        watchBalance();
    }
    stepArc(dt);
    stepDeath(dt);
    stepBanners(dt);
    stepRefusedFlash(dt);
    showStartReadouts();
    showPaused();
}

void RunFeedback::watchRun() {
    PlayerController& p = *player;
    const int heading = headingOf(p);
    if (heading != heading_ && heading >= 0 && heading_ >= 0 && p.alive) {
        play(sounds.turn);
        buzz(HapticCue::Turn);
    }
    heading_ = heading;
    if (p.jumpUp && !jumpUp_) {
        play(sounds.jumpUp);
        buzz(HapticCue::Jump);
        beginArc();
    }
    if (p.jumpDown && !jumpDown_) {
        play(sounds.jumpDown);
        buzz(HapticCue::Jump);
        beginArc();
    }
    jumpUp_ = p.jumpUp;
    jumpDown_ = p.jumpDown;
    if (generator->currentLevel > level_) {
        play(sounds.levelUp);
        bannerAge_ = 0;
        if (levelBanner) {
            text_ = "LEVEL ";
            text_ += std::to_string(generator->currentLevel);
            levelBanner->text = text_;
        }
    }
    level_ = generator->currentLevel;
    // Passing the best of the runs before: once a run, and not in a first run (no best yet).
    if (!newBestShown_ && bestAtStart_ > 0 && p.alive && p.scoreVal > bestAtStart_) {
        newBestShown_ = true;
        newBestAge_ = 0;
    }
    if (alive_ && !p.alive) {
        play(sounds.gameOver);
        buzz(HapticCue::Death);
        breakCube();
    }
    alive_ = p.alive;
}

void RunFeedback::watchBalance() {
    const PlayerController& p = *player;
    const std::int32_t coins = p.CoinCount;
    const std::int32_t offer = rewardOffer_;
    rewardOffer_ = p.rewardingAmount();
    if (coins == coins_) {
        return;
    }
    const bool inRun = p.beginGameTime >= 0 && p.alive; // from the start button on
    const std::int32_t rise = coins - coins_;
    coins_ = coins;
    engine::UiElement* label = nullptr;
    if (rise > 0 && !inRun && rise == offer) {
        play(sounds.reward); // the video's payout: the amount that was on offer
        rewardRiseAge_ = 0;
        label = rewardRise;
    } else if (rise > 0) {
        coinRiseAge_ = 0; // coins picked up; their own sound is the cube's
        placeCoinRise();
        label = coinRise;
    } else if (!inRun) {
        play(sounds.purchase); // only the shop spends
    }
    if (label) {
        text_ = "+";
        text_ += std::to_string(rise);
        label->text = text_;
    }
}

} // namespace zelk
