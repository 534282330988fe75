// The cube's trigger contacts: pickups, turn and jump windows, the death zone's height and the
// charging mark. Every entry runs its own sequence; sequences share state and are not stopped
// by leaving the volume, so a later step of an earlier one can undo a newer one.
#include "engine/Math.h"
#include "engine/World.h"
#include "game/pieces/BasicPlatformJibun.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"
#include "game/track/PlatformManager.h"

namespace zelk {

void PlayerController::triggerEnter(engine::GameObject& other) {
    const std::string_view tag = other.tag();
    if (tag == tags::LevelUpPU) {
        startRoutine(PowerUpCO());
    } else if (tag == tags::Coin) {
        startRoutine(CoinCO());
    } else if (tag == tags::BasicPlatformTurnRight || tag == tags::FakePlatformTurnRight) {
        lastTrackTag = other.tag();
        noteTurnLane(other);
        startRoutine(TurnWindowCO(true));
    } else if (tag == tags::BasicPlatformTurnLeft || tag == tags::FakePlatformTurnLeft) {
        lastTrackTag = other.tag();
        noteTurnLane(other);
        startRoutine(TurnWindowCO(false));
    } else if (tag == tags::BasicPlatformJump) {
        lastTrackTag = other.tag();
        startRoutine(JumpWindowCO(true));
    } else if (tag == tags::BasicPlatformJumpDown) {
        lastTrackTag = other.tag();
        startRoutine(JumpWindowCO(false));
    } else if (tag == tags::ChargingPlatform) {
        lastTrackTag = other.tag();
        chargingStation = true;
    }
}

// The window opens while the cube is still short of the turn platform's centre line and closes
// after it, so the cube's own position at the press may round to the lane beside the new run;
// the platform itself says which lane the new run takes.
void PlayerController::noteTurnLane(const engine::GameObject& volume) {
    turnLaneKnown = volume.behaviour<BasicPlatformJibun>() != nullptr;
    turnLanePosition = volume.position();
}

void PlayerController::triggerExit(engine::GameObject& other) {
    const std::string_view tag = other.tag();
    if (tag == tags::BasicPlatformJump) {
        canJumpUp = false;
    } else if (tag == tags::BasicPlatformJumpDown) {
        canJumpDown = false;
    } else if (tag == tags::BasicPlatformTurnRight || tag == tags::FakePlatformTurnRight) {
        canTurnRight = false;
    } else if (tag == tags::BasicPlatformTurnLeft || tag == tags::FakePlatformTurnLeft) {
        canTurnLeft = false;
    } else if (tag == tags::ChargingPlatform) {
        chargingStation = false;
    }
}

engine::Routine PlayerController::PowerUpCO() {
    energyPU = powerUpStrength(thePlatformManager ? thePlatformManager->currentLevel : 0);
    if (!playingEnergyPUSound) {
        if (energyPUSound) {
            energyPUSound->play();
        }
        playingEnergyPUSound = true;
    }
    co_await p1WFS;
    playingEnergyPUSound = false;
    co_await p3WFS;
    energyPU = 0;
}

engine::Routine PlayerController::CoinCO() {
    if (!CoinBool) {
        CoinCount = engine::saturatingAdd(CoinCount, 1);
        ++additionalCoinCountEffect;
        ++coinsPickedUp;
        updateCoinStringText();
        if (coinSoundGO) {
            coinSoundGO->setActive(true);
        }
        if (coinSound) {
            coinSound->play();
        }
        CoinBool = true;
    }
    co_await p1WFS;
    CoinBool = false;
    co_await p3WFS;
    if (coinSoundGO) {
        coinSoundGO->setActive(false);
    }
}

engine::Routine PlayerController::TurnWindowCO(bool right) {
    canTurnRight = right;
    canTurnLeft = !right;
    co_await TurningDuration;
    canTurnRight = false;
    canTurnLeft = false;
}

engine::Routine PlayerController::JumpWindowCO(bool up) {
    tempoDeathZone.y += up ? 1.0f : -1.0f;
    co_await jumpingDelay;
    engine::Vec3 target = jibunXform ? jibunXform->localPosition() : engine::Vec3{};
    target.y += up ? JumpUpYVal : -JumpDownYVal;
    if (forwardingXMode) {
        target.x += JumpXZVal;
    } else if (backwardingXMode) {
        target.x -= JumpXZVal;
    } else if (forwardingZMode) {
        target.z += JumpXZVal;
    } else if (backwardingZMode) {
        target.z -= JumpXZVal;
    }
    targetJumpVect = target;
    canJumpUp = up;
    canJumpDown = !up;
}

} // namespace zelk
