/*
 * Carries a run from loading to its last fixed step. connect() takes the references, created()
 * sets the heading and opens the encrypted store, and start() reads the saved balance and best
 * from it. BeginGame() readies the body and, after a wait, beginGame lets fixedUpdate() work. Each
 * step then sets the velocity from the heading flags, charges or drains the energy slider, fills
 * the level bar and moves the death zone along; a full bar calls levelUp(), which makes the cube
 * faster and retunes the track generator.
 */
#include "game/run/PlayerController.h"

#include "engine/World.h"
#include "game/SceneRefCheck.h"
#include "game/run/EquippedSkin.h"
#include "game/run/PreferenceKeys.h"
#include "game/run/PreferenceStores.h"
#include "game/track/BandTable.h"
#include "game/track/PlatformManager.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace zelk {

namespace {
// Fits the labels' decimal strings without growing: the labels are rewritten every step.
void showInteger(engine::UiElement* label, std::int32_t value) {
    if (!label) {
        return;
    }
    // The longest value, -2147483648, takes 11 characters and the terminator, so 16 bytes hold any
    // result.
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%d", value);
    label->text.assign(digits, n > 0 ? static_cast<std::size_t>(n) : 0);
}
} // namespace

float powerUpStrength(std::int32_t level) {
    if (level < 2) {
        return 0.7f;
    }
    if (level <= 3) {
        return 0.5f;
    }
    if (level == 4) {
        return 0.4f;
    }
    if (level == 5) {
        return 0.3f;
    }
    return 0.25f;
}

// The drain itself grows while the hold lasts, so the energy lost rises with about the square of
// the time. At level 0 with steps of 0.02 s, the first step takes 0.00046 and the fiftieth 0.023,
// about 0.59 in that second.
float holdDrainRate(std::int32_t level) {
    if (level < 4) {
        return 0.023f;
    }
    if (level == 4) {
        return 0.014f;
    }
    return 0.009f;
}

PlayerController::PlayerController() {
    deathCause.reserve(96); // written in the fixed step that ends the run
}

void PlayerController::connect(const SceneRefs& refs) {
    constexpr std::string_view owner = "PlayerController";
    requireSceneRefs(owner, "jibunMats", refs.jibunMats);
    requireSceneRefs(owner, {
                                {"jibunRend", refs.jibunRend},
                                {"CoinText", refs.CoinText},
                                {"scoreText", refs.scoreText},
                                {"EnergySlider", refs.EnergySlider},
                                {"thePlatformManager", refs.thePlatformManager},
                                {"JumpPSGO", refs.JumpPSGO},
                                {"JumpPSXform", refs.JumpPSXform},
                                {"DeathZoneBelow", refs.DeathZoneBelow},
                                {"jibunRB", refs.jibunRB},
                                {"jibunXform", refs.jibunXform},
                                {"jibunCollider", refs.jibunCollider},
                                {"BeginGameCanvas", refs.BeginGameCanvas},
                                {"PlayingCanvas", refs.PlayingCanvas},
                                {"BGM", refs.BGM},
                                {"coinSoundGO", refs.coinSoundGO},
                                {"coinSound", refs.coinSound},
                                {"energyPUSound", refs.energyPUSound},
                            });
    // Copied only after both checks have passed, so a throw leaves the earlier references in
    // place.
    static_cast<SceneRefs&>(*this) = refs;
}

void PlayerController::created() {
    if (BGM) {
        BGM->setVolume(1);
    }
    forwardingXMode = true;
    backwardingXMode = forwardingZMode = backwardingZMode = false;
    if (encryptedStore) {
        encryptedStore->Initialise(storePassword, storeSalt);
    }
}

void PlayerController::start() {
    CoinCount = 0;
    if (encryptedStore && encryptedStore->HasKey(keys::CoinCountPP)) {
        CoinCount = encryptedStore->GetInt(keys::CoinCountPP);
    }
    updateCoinStringText();
    RewardedVideoSetUp();
    highScore = 0;
    if (encryptedStore && encryptedStore->HasKey(keys::HighScore)) {
        highScore = static_cast<float>(encryptedStore->GetInt(keys::HighScore));
    }
}

// Without a slider the energy reads 0, which fixedUpdate() takes as used up and so sets the cube
// moving again.
float PlayerController::energy() const {
    return EnergySlider ? EnergySlider->value() : 0.0f;
}

void PlayerController::setEnergy(float value) {
    if (EnergySlider) {
        EnergySlider->setValue(value);
    }
}

void PlayerController::BeginGame() {
    if (BeginGameCanvas) {
        BeginGameCanvas->setActive(false);
    }
    if (PlayingCanvas) {
        PlayingCanvas->setActive(true);
    }
    if (jibunRB) {
        jibunRB->useGravity = true;
        jibunRB->constraints = engine::FreezeRotationY | engine::FreezeRotationZ;
    }
    if (jibunCollider) {
        jibunCollider->setEnabled(true); // the first touch of the track and of what is on it
    }
    tempoDeathZone.y = -10;
    beginGameTime = world().time().now();
    // Until this routine sets beginGame, fixedUpdate() returns early: no sliding, no score, and
    // the death zone does not follow yet.
    startRoutine(DelayedBeginGame());
}

engine::Routine PlayerController::DelayedBeginGame() {
    co_await beginGameWFS;
    beginGame = true;
    ContinueMovement = true;
    if (jibunRB) {
        jibunRB->velocity = {speed * forwardMovementX.x, jibunRB->velocity.y, 0};
    }
}

void PlayerController::fixedUpdate() {
    const float dt = world().time().fixedDeltaTime;
    GlobalFixedDeltaTime = dt;
    if (!beginGame || !jibunRB || !jibunXform) {
        return;
    }
    const std::int32_t level = thePlatformManager ? thePlatformManager->currentLevel : 0;

    if (ContinueMovement) {
        // During a jump move the velocity is left alone, since movePosition() below carries the
        // cube to its target.
        if (!jumpUp && !jumpDown) {
            const float v = jibunRB->velocity.y;
            if (forwardingXMode) {
                jibunRB->velocity = {speed * forwardMovementX.x, v, 0};
            } else if (backwardingZMode) {
                jibunRB->velocity = {0, v, speed * backwardMovementZ.z};
            } else if (backwardingXMode) {
                jibunRB->velocity = {speed * backwardMovementX.x, v, 0};
            } else if (forwardingZMode) {
                jibunRB->velocity = {0, v, speed * forwardMovementZ.z};
            }
        }
        // Energy gained per second of sliding: with a power-up of 0.7 it is 0.85, and
        // energyCharging5 makes that 0.8925. If both charging flags are set, only the first
        // counts.
        float rate = 0.15f + energyPU;
        if (energyCharging5) {
            rate *= 1.05f;
        } else if (energyCharging10) {
            rate *= 1.1f;
        }
        addEnergy(dt * rate);
        // At 0.07 per second the bar fills in about 14.3 seconds of sliding; stopping pauses it.
        // The step that levels up adds no score.
        if (levelVal < 1.0f) {
            levelVal += LevelUpValue * dt;
            // Score per second is (level + 1) / 1.2: about 0.83 at level 0 and 2.5 at level 2.
            scoreVal += dt * (static_cast<float>(level) + 1.0f) / 0.6f * 0.5f;
            showInteger(scoreText, engine::roundToInt(scoreVal));
        } else {
            levelUp();
            levelVal = 0;
        }
    } else {
        jibunRB->velocity = {0, jibunRB->velocity.y, 0};
    }

    // Empty energy ends a stop even while the control is held. This stands before the drain, so a
    // drain that empties the slider is noticed on the next step.
    if (energy() <= 0.0f) {
        ContinueMovement = true;
    }

    if (holdingDown) {
        holdingDownFloat +=
            dt * holdDrainRate(thePlatformManager ? thePlatformManager->currentLevel : 0);
        addEnergy(chargingStation ? holdingDownFloat : -holdingDownFloat);
    } else {
        holdingDownFloat = 0;
    }

    if (jumpUp || jumpDown) {
        jibunRB->movePosition(targetJumpVect);
        // Only the height decides that the move is over; the distance left along the ground is not
        // looked at.
        if (std::abs(jibunXform->localPosition().y - targetJumpVect.y) <= 0.04f) {
            if (jumpUp) {
                jumpUp = false;
            } else {
                jumpDown = false;
            }
        }
    }

    const engine::Vec3 here = jibunXform->localPosition();
    // Only x and z follow the cube. The height stays as BeginGame() set it, shifted by 1 for each
    // jump window entered, so a falling cube can reach the zone.
    tempoDeathZone.x = here.x;
    tempoDeathZone.z = here.z;
    if (DeathZoneBelow) {
        DeathZoneBelow->setPosition({here.x, tempoDeathZone.y, here.z});
    }
}

void PlayerController::levelUp() {
    // The jump distances shrink in step with the speed's growth and stop with it. The test comes
    // before the addition, so 6.95 still becomes 7.05.
    if (speed < 7.0f) {
        speed += 0.1f;
        JumpUpYVal -= 0.015f;
        JumpDownYVal -= 0.01f;
        JumpXZVal -= 0.01f;
    }
    if (!thePlatformManager) {
        return;
    }
    PlatformManager& generator = *thePlatformManager;
    generator.currentLevel += 1;
    generator.nextLevel = generator.currentLevel + 1;
    // The bands are written for the level just reached, so currentLevel must be raised first.
    writeBands(generator, generator.currentLevel);
    if (generator.ForLoopMax < 30) {
        generator.ForLoopMax += 2;
    }
}

void PlayerController::CharacterSelector() {
    // Skins 1 to 5 map to entries 0 to 4; without a store the first material is used.
    const std::size_t index =
        plainStore ? static_cast<std::size_t>(equippedSkin(*plainStore) - 1) : 0;
    if (jibunRend && jibunMats[index]) {
        jibunRend->material = jibunMats[index];
    }
}

// Call this after changing CoinCount, as start() and CoinCO() do: fixedUpdate() refreshes only the
// score label.
void PlayerController::updateCoinStringText() {
    showInteger(CoinText, CoinCount);
}

} // namespace zelk
