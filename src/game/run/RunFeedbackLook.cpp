// The looks of RunFeedback: the jump's arc, the shake and the breaking cube at a death, and the
// readouts around a run. All on real time.
#include "engine/DrawnPose.h"
#include "engine/Math.h"
#include "engine/Rendering.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "game/camera/ViewReach.h"
#include "game/menus/SkinTable.h"
#include "game/run/DeathCause.h"
#include "game/run/PlayerController.h"
#include "game/run/PreferenceKeys.h"
#include "game/run/PreferenceStores.h"
#include "game/run/RunFeedback.h"

#include <algorithm>
#include <cmath>

namespace zelk {

namespace {

constexpr float pi = 3.14159265f;

engine::Vec3 scaled(engine::Vec3 v, float k) {
    return {v.x * k, v.y * k, v.z * k};
}

// A fixed scatter for the shards: each flies out from its corner of the cube, upwards.
engine::Vec3 shardDirection(std::size_t i) {
    // The low three bits of the index choose the signs of x, y and z, so eight shards leave by
    // eight different corners. Shard 5 (binary 101) gets x = 1, y = 0.4, z = 1 and flies at {2.2,
    // 3.1, 2.2}; with the middle bit set the upward speed is 4.0 instead.
    const float x = (i & 1) ? 1.0f : -1.0f, y = (i & 2) ? 1.0f : 0.4f, z = (i & 4) ? 1.0f : -1.0f;
    return {x * 2.2f, 2.5f + y * 1.5f, z * 2.2f};
}

// Where a world point is drawn on the 1080 x 1920 reference screen. False when the point is
// behind the camera.
bool screenPoint(const engine::GameObject& cameraObject, const engine::Camera& lens,
                 engine::Vec3 world, float& x, float& y) {
    const float aspect = engine::referenceWidth / engine::referenceHeight;
    float nx = 0, ny = 0;
    if (!viewPoint(drawnLensPose(cameraObject, lens, aspect), world, nx, ny)) {
        return false;
    }
    // viewPoint gives coordinates around the screen's centre, while the screen's y grows
    // downwards, hence the minus for ny. With nx = ny = 0.5 the point lands at x = 810, y = 480.
    x = (0.5f + 0.5f * nx) * engine::referenceWidth;
    y = (0.5f - 0.5f * ny) * engine::referenceHeight;
    return true;
}

} // namespace

void RunFeedback::placeCoinRise() {
    // The "+1" rises from the cube, where the coin was picked up.
    if (!coinRise || !camera || !cameraObject) {
        return;
    }
    float x = 0, y = 0;
    if (screenPoint(*cameraObject, *camera, player->gameObject().position(), x, y)) {
        // The x is set once, centred on the cube, but the height goes into coinRiseY_, because
        // rise() rewrites rect.y from that base while the label climbs. For a point behind the
        // camera the label keeps its former place.
        coinRise->rect.x = x - coinRise->rect.w * 0.5f;
        coinRiseY_ = y - coinRise->rect.h - 40.0f;
    }
}

// watchRun calls this in the frame a jump flag comes on. The start is noted now, since stepArc
// later needs both ends of the jump, when the cube has already left.
void RunFeedback::beginArc() {
    arcOn_ = true;
    arcAge_ = 0;
    arcMoved_ = false;
    arcFrom_ = player->gameObject().position();
    arcTo_ = player->targetJumpVect;
}

void RunFeedback::stepArc(float dt) {
    engine::MeshRenderer* look = player->jibunRend;
    if (!look) {
        return;
    }
    if (!arcOn_) {
        return;
    }
    // The physics moves the cube to the jump's end in a step; the drawing takes the arc's time
    // to get there, starting once the cube has moved.
    const engine::Vec3 here = player->gameObject().position();
    if (!arcMoved_) {
        const engine::Vec3 d = here - arcFrom_;
        // Compares squared lengths, so the cube counts as moved beyond 0.1 units. The arc's clock
        // stands still until then; otherwise part of the arc would be spent before the jump shows.
        arcMoved_ = d.x * d.x + d.y * d.y + d.z * d.z > 0.01f;
        if (!arcMoved_) {
            return;
        }
    }
    arcAge_ += dt;
    const float p = arcAge_ / arcSeconds;
    if (p >= 1 || !player->alive) {
        arcOn_ = false;
        look->offset = {0, 0, 0};
        return;
    }
    // The cube already stands at the jump's end, so the offset draws it back towards the start:
    // the whole way at p = 0, not at all at p = 1. The sine adds a hop that peaks half way. For a
    // jump of 1 unit upwards, p = 0.5 gives -0.5 + 0.55 = 0.05 in y.
    const engine::Vec3 behind = scaled(arcFrom_ - arcTo_, 1 - p);
    look->offset = behind + engine::Vec3{0, arcHeight * std::sin(pi * p), 0};
}

void RunFeedback::breakCube() {
    // Zero starts the clock of stepDeath, which lateUpdate runs later in this same frame.
    deathAge_ = 0;
    if (gameOver.restart) {
        gameOver.restart->interactable = false;
    }
    engine::MeshRenderer* look = player->jibunRend;
    const engine::Vec3 at = player->gameObject().position();
    for (std::size_t i = 0; i < shards.size(); ++i) {
        engine::GameObject* shard = shards[i];
        if (!shard || !look) {
            continue;
        }
        // Uses the same index bits as shardDirection, so a shard starts at the corner it then
        // flies away from.
        const engine::Vec3 corner{(i & 1) ? 0.12f : -0.12f, (i & 2) ? 0.12f : -0.12f,
                                  (i & 4) ? 0.12f : -0.12f};
        shard->setLocalPosition(at + corner);
        shard->setLocalEulerAngles({0, 0, 0});
        if (engine::MeshRenderer* r = shard->renderer()) {
            r->material = look->material;
        }
        shard->setActive(true);
        shardVelocity_[i] = shardDirection(i);
        shardSpin_[i] = {90.0f + 40.0f * static_cast<float>(i), 150.0f, 60.0f};
    }
    if (look) {
        // The renderer alone is hidden: the player's object and its position stay usable after the
        // death.
        look->visible = false;
        look->offset = {0, 0, 0};
    }
}

void RunFeedback::stepDeath(float dt) {
    if (deathAge_ < 0) {
        return;
    }
    deathAge_ += dt;
    if (camera) {
        // Fades the shake linearly: half way, at 0.225 s, its size is 0.14 instead of 0.28. The
        // two sines run at different rates so the camera doesn't swing along one line. Past the
        // end a zero offset is written, which leaves the camera exactly where it belongs.
        const float left = 1 - deathAge_ / shakeSeconds;
        camera->shakeOffset =
            left > 0 ? engine::Vec3{shakeSize * left * std::sin(deathAge_ * 71.0f),
                                    shakeSize * left * std::sin(deathAge_ * 53.0f + 1.0f), 0}
                     : engine::Vec3{0, 0, 0};
    }
    for (std::size_t i = 0; i < shards.size(); ++i) {
        engine::GameObject* shard = shards[i];
        if (!shard || !shard->activeSelf()) {
            continue;
        }
        if (deathAge_ > shardSeconds) {
            shard->setActive(false);
            continue;
        }
        // Speed changes before position, a plain step-by-step fall. A shard starting upwards at
        // 3.1 turns downwards after about 0.34 s.
        shardVelocity_[i].y -= 9.0f * dt;
        shard->setLocalPosition(shard->localPosition() + scaled(shardVelocity_[i], dt));
        shard->setLocalEulerAngles(shard->eulerAngles() + scaled(shardSpin_[i], dt));
        if (engine::MeshRenderer* r = shard->renderer()) {
            // Shrinks from 0.22 to 0.088 at the end of shardSeconds, when the shard is switched
            // off.
            const float s = 0.22f * (1 - 0.6f * deathAge_ / shardSeconds);
            r->size = {s, s, s};
        }
    }
    // The activeSelf test keeps the panel from being refilled while it is up. The texts are set
    // before the group is shown, and RESTART, locked by breakCube, opens again together with the
    // figures.
    if (gameOver.group && deathAge_ >= panelDelay && !gameOver.group->activeSelf()) {
        fillGameOverPanel();
        gameOver.group->setActive(true);
        if (gameOver.restart) {
            gameOver.restart->interactable = true;
        }
    }
}

void RunFeedback::fillGameOverPanel() {
    const PlayerController& p = *player;
    const std::int32_t score = engine::roundToInt(p.scoreVal);
    std::int32_t best = engine::roundToInt(p.highScore);
    if (encryptedStore && encryptedStore->HasKey(keys::HighScore)) {
        // GameOver saves a new best without changing highScore, so the store has the newer figure:
        // after 57.6 against 40 it holds 58.
        best = encryptedStore->GetInt(keys::HighScore); // as saved: rounded
    }
    if (gameOver.score) {
        gameOver.score->text = "SCORE " + std::to_string(score);
    }
    if (gameOver.best) {
        gameOver.best->text = "BEST " + std::to_string(best);
    }
    if (gameOver.newBest) {
        // Works on the unrounded values, and relies on GameOver leaving highScore at the earlier
        // best.
        gameOver.newBest->gameObject().setActive(p.scoreVal > p.highScore);
    }
    if (gameOver.coins) {
        std::string line = "COINS +" + std::to_string(p.coinsPickedUp);
        // By now GameOver has replaced this field with the bonus itself: 60 becomes 6 with skin 3,
        // and 0 with a skin that pays none.
        if (p.additionalCoinCountEffect > 0) {
            line += "  (+" + std::to_string(p.additionalCoinCountEffect) + " skin bonus)";
        }
        gameOver.coins->text = line;
    }
    if (gameOver.cause) {
        gameOver.cause->text = std::string(deathCauseInWords(p.deathCause));
    }
    if (gameOver.nextSkin) {
        gameOver.nextSkin->text = nextSkinInWords(p);
    }
}

std::string RunFeedback::nextSkinInWords(const PlayerController& p) {
    // The cheapest skin not bought yet, against the balance as saved with this run's coins.
    std::int32_t price = -1;
    for (const SkinEntry& skin : skinTable) {
        // A skin without an unlock key is nothing to buy and is passed over. Without the plain
        // store, the skins that have a key count as not bought.
        if (!skin.unlockKey.empty() && !(p.plainStore && flagOn(*p.plainStore, skin.unlockKey))) {
            price = price < 0 ? skin.price : std::min(price, skin.price);
        }
    }
    if (price < 0) {
        return "Every skin is yours";
    }
    if (p.CoinCount >= price) {
        return "Enough for a new skin: open SKINS";
    }
    return "Next skin: " + std::to_string(price - p.CoinCount) + " more coins";
}

void RunFeedback::showPaused() {
    engine::UiElement* label = gameOver.paused;
    if (!label) {
        return;
    }
    const engine::GameObject* window = label->gameObject().parent();
    // The window also serves the game over, so an open window means a pause only while the player
    // is alive.
    const bool on = player->alive && window && window->activeSelf();
    if (label->gameObject().activeSelf() != on) {
        label->gameObject().setActive(on);
    }
}

void RunFeedback::showStartReadouts() {
    const std::int32_t best = engine::roundToInt(player->highScore);
    // The shown values start at -1, so a best or balance of 0 is still written the first time;
    // after that the text is rebuilt on a change.
    if (startBest && best != shownBest_) {
        shownBest_ = best;
        startBest->text = "BEST " + std::to_string(best);
    }
    if (startCoins && player->CoinCount != shownCoins_) {
        shownCoins_ = player->CoinCount;
        startCoins->text = std::to_string(shownCoins_);
    }
}

void RunFeedback::rise(engine::UiElement* label, float baseY, float age, float seconds) {
    if (!label) {
        return;
    }
    // An age of -1 means idle and hides the label.
    const bool on = age >= 0 && age < seconds;
    label->gameObject().setActive(on);
    if (on) {
        const float p = age / seconds;
        label->rect.y = baseY - 90.0f * p;
        // Opaque for the first 60 % of the time, then fading. At 0.72 s of 0.9 s, p is 0.8: the
        // label is 72 units up and half transparent.
        label->textColour.a = p < 0.6f ? 1.0f : 1.0f - (p - 0.6f) / 0.4f;
    }
}

void RunFeedback::stepBanners(float dt) {
    // Zero stands for a base not yet known. The laid-out height has to be read before rise() first
    // moves the label; a base already set by placeCoinRise in this frame is kept.
    if (coinRise && coinRiseY_ == 0) {
        coinRiseY_ = coinRise->rect.y;
    }
    if (rewardRise && rewardRiseY_ == 0) {
        rewardRiseY_ = rewardRise->rect.y;
    }
    auto advance = [dt](float& age, float seconds) {
        if (age >= 0) {
            age += dt;
            if (age >= seconds) {
                age = -1;
            }
        }
    };
    if (levelBanner) {
        const bool on = bannerAge_ >= 0 && bannerAge_ < bannerSeconds;
        levelBanner->gameObject().setActive(on);
        if (on) {
            const float p = bannerAge_ / bannerSeconds;
            levelBanner->textColour.a = p < 0.7f ? 1.0f : 1.0f - (p - 0.7f) / 0.3f;
        }
    }
    if (newBestFlash) {
        const bool on = newBestAge_ >= 0 && newBestAge_ < bannerSeconds;
        if (newBestFlash->gameObject().activeSelf() != on) {
            newBestFlash->gameObject().setActive(on);
        }
        if (on) {
            const float p = newBestAge_ / bannerSeconds;
            newBestFlash->textColour.a = p < 0.7f ? 1.0f : 1.0f - (p - 0.7f) / 0.3f;
        }
    }
    // Ages advance after their labels are drawn, so an event noticed in this frame is drawn at age
    // 0. An age that reaches its length returns to -1, and the next frame hides the label.
    advance(newBestAge_, bannerSeconds);
    rise(coinRise, coinRiseY_, coinRiseAge_, riseSeconds);
    rise(rewardRise, rewardRiseY_, rewardRiseAge_, riseSeconds);
    advance(bannerAge_, bannerSeconds);
    advance(coinRiseAge_, riseSeconds);
    advance(rewardRiseAge_, riseSeconds);
}

void RunFeedback::stepRefusedFlash(float dt) {
    if (refusedAge_ < 0 || !energyBar) {
        return;
    }
    refusedAge_ += dt;
    // Red is strongest right at the press and fades back: half way, at 0.175 s, the bar is an even
    // mix. A further refused press starts again from full red.
    const float left = 1 - refusedAge_ / refusedFlashSeconds;
    if (left <= 0) {
        refusedAge_ = -1;
        // Restores the colour noted in the first watched frame exactly, rather than leaving the
        // last blend on the bar.
        energyBar->colour = barColour_;
        return;
    }
    const engine::Colour red{1.0f, 0.25f, 0.2f, 1};
    energyBar->colour = {engine::lerp(barColour_.r, red.r, left),
                         engine::lerp(barColour_.g, red.g, left),
                         engine::lerp(barColour_.b, red.b, left), barColour_.a};
}

} // namespace zelk
