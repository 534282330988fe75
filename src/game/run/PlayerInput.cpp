// The press-and-hold control: a press pays for itself and then jumps, turns or stops by the
// windows the track has opened; a release ends the hold and any stop.
#include "engine/World.h"
#include "game/run/PlayerController.h"

#include <cmath>

namespace zelk {

void PlayerController::PressedMovementButton() {
    addEnergy(chargingStation ? 0.1f : -0.1f);

    enum class Action { JumpUp, JumpDown, TurnRight, TurnLeft, Stop };
    const Action action = canJumpUp      ? Action::JumpUp
                          : canJumpDown  ? Action::JumpDown
                          : canTurnRight ? Action::TurnRight
                          : canTurnLeft  ? Action::TurnLeft
                                         : Action::Stop;

    if (energy() <= 0.0f) {
        holdingDown = false;
        holdingDownFloat = 0;
        if (action == Action::Stop) {
            ContinueMovement = true;
        }
        return;
    }

    auto showJumpEffect = [this] {
        if (JumpPSXform && jibunXform) {
            JumpPSXform->setLocalPosition(jibunXform->localPosition());
        }
        if (JumpPSGO) {
            JumpPSGO->setActive(true);
        }
    };
    switch (action) {
    case Action::JumpUp:
        jumpUp = true;
        jumpDown = false;
        showJumpEffect();
        break;
    case Action::JumpDown:
        jumpDown = true;
        jumpUp = false;
        showJumpEffect();
        break;
    case Action::TurnRight:
        TurningRightFunction();
        break;
    case Action::TurnLeft:
        TurningLeftFunction();
        break;
    case Action::Stop:
        ContinueMovement = false;
        break;
    }
    holdingDown = true;
}

void PlayerController::ReleasedMovementButton() {
    ContinueMovement = true;
    holdingDown = false;
}

void PlayerController::TurningRightFunction() {
    const bool wasX = forwardingXMode || backwardingXMode;
    const bool x = forwardingXMode, bx = backwardingXMode, z = forwardingZMode,
               bz = backwardingZMode;
    // +X -> -Z -> -X -> +Z -> +X.
    backwardingZMode = x;
    backwardingXMode = bz;
    forwardingZMode = bx;
    forwardingXMode = z;
    applyHeadingConstraints();
    beginLaneAlignment(wasX);
}

void PlayerController::TurningLeftFunction() {
    const bool wasX = forwardingXMode || backwardingXMode;
    const bool x = forwardingXMode, bx = backwardingXMode, z = forwardingZMode,
               bz = backwardingZMode;
    // +X -> +Z -> -X -> -Z -> +X.
    forwardingZMode = x;
    backwardingXMode = z;
    backwardingZMode = bx;
    forwardingXMode = bz;
    applyHeadingConstraints();
    beginLaneAlignment(wasX);
}

void PlayerController::applyHeadingConstraints() {
    if (!jibunRB) {
        return;
    }
    jibunRB->constraints = forwardingZMode || backwardingZMode
                               ? engine::FreezeRotationX | engine::FreezeRotationY
                               : engine::FreezeRotationY | engine::FreezeRotationZ;
}

// After a turn the cube drifts across onto the lane of the turn platform (the new run's lane)
// instead of keeping whatever offset the moment of the press gave it: a press anywhere inside
// the turn window leaves the cube on the new run. A turn moves nothing at once, so the drift
// starts in the frame after the press. A newer turn takes over from an alignment still running.
void PlayerController::beginLaneAlignment(bool turnedAwayFromX) {
    if (!jibunXform || laneAlignSpeed <= 0) {
        return;
    }
    const engine::Vec3 lane = turnLaneKnown ? turnLanePosition : jibunXform->localPosition();
    tempofloat = static_cast<float>(engine::roundToInt(turnedAwayFromX ? lane.x : lane.z));
    ++laneAlignTicket;
    runningCO = true;
    startRoutine(turnedAwayFromX ? StartZCO() : StartXCO());
}

bool PlayerController::alignLaneStep(bool crossIsZ) {
    if (!ContinueMovement) {
        return false; // a stop holds the cube still: the drift waits for the release
    }
    engine::Vec3 p = jibunXform->localPosition();
    float& across = crossIsZ ? p.z : p.x;
    const float step = laneAlignSpeed * world().time().deltaTime;
    const float gap = tempofloat - across;
    const bool done = std::abs(gap) <= step || std::abs(gap) <= 0.01f;
    across = done ? tempofloat : across + (gap > 0 ? step : -step);
    jibunXform->setLocalPosition(p);
    return done;
}

engine::Routine PlayerController::StartXCO() {
    // Heading along X: the cross coordinate is z.
    const std::uint32_t mine = laneAlignTicket;
    co_await engine::nextFrame();
    while (runningCO && laneAlignTicket == mine) {
        if (alignLaneStep(true)) {
            runningCO = false;
        }
        co_await engine::nextFrame();
    }
}

engine::Routine PlayerController::StartZCO() {
    // Heading along Z: the cross coordinate is x.
    const std::uint32_t mine = laneAlignTicket;
    co_await engine::nextFrame();
    while (runningCO && laneAlignTicket == mine) {
        if (alignLaneStep(false)) {
            runningCO = false;
        }
        co_await engine::nextFrame();
    }
}

} // namespace zelk
