/*
 * Builds the track by taking disabled platforms from the pools, placing them relative to
 * currentVect and then enabling them. Initialisation lays the start platform and a straight row,
 * after which each call of CheckingTotalPlatformNombor() adds at most one platform. That call
 * draws a kind, picks a pool, places the platform, moves currentVect and finally turns the
 * heading. The previous kind, turnDirection and the cooldown flag carry over from one lay to the
 * next and limit what may follow.
 */
#include "game/track/PlatformManager.h"

#include "engine/World.h"
#include "game/SceneRefCheck.h"
#include "game/track/BandTable.h"
#include "game/track/PlatformPooler.h"

namespace zelk {

PlatformManager::PlatformManager() = default;

void PlatformManager::connect(const SceneRefs& refs) {
    // The check comes before the assignment, so when it throws, the references held so far stay as
    // they were.
    requireSceneRefs("PlatformManager",
                     {
                         {"thePlayah", refs.thePlayah},
                         {"theBasicPlatformPooler", refs.theBasicPlatformPooler},
                         {"theBasicPlatformTurnRightPooler", refs.theBasicPlatformTurnRightPooler},
                         {"theBasicPlatformTurnLeftPooler", refs.theBasicPlatformTurnLeftPooler},
                         {"theBasicPlatformJumpPooler", refs.theBasicPlatformJumpPooler},
                         {"theBasicPlatformJumpDownPooler", refs.theBasicPlatformJumpDownPooler},
                         {"theSpikePlatformPooler", refs.theSpikePlatformPooler},
                         {"theBasicPlatformPUPooler", refs.theBasicPlatformPUPooler},
                         {"theSideMovingPlatformPooler", refs.theSideMovingPlatformPooler},
                         {"theChargingPlatformPooler", refs.theChargingPlatformPooler},
                         {"theFakePlatformTurnRightPooler", refs.theFakePlatformTurnRightPooler},
                         {"theFakePlatformTurnLeftPooler", refs.theFakePlatformTurnLeftPooler},
                     });
    static_cast<SceneRefs&>(*this) = refs;
}

std::array<const PlatformPooler*, 11> PlatformManager::pools() const {
    return {theBasicPlatformPooler,         theBasicPlatformTurnRightPooler,
            theBasicPlatformTurnLeftPooler, theBasicPlatformJumpPooler,
            theBasicPlatformJumpDownPooler, theSpikePlatformPooler,
            theBasicPlatformPUPooler,       theSideMovingPlatformPooler,
            theChargingPlatformPooler,      theFakePlatformTurnRightPooler,
            theFakePlatformTurnLeftPooler};
}

void PlatformManager::start() {
    startRoutine(InitializationCO());
}

engine::Routine PlatformManager::InitializationCO() {
    co_await initializationWFS;
    if (theBasicPlatformPooler) {
        if (engine::GameObject* first = theBasicPlatformPooler->GetPooledObject()) {
            first->setLocalPosition(initialVect);
            // The row continues from here, its first platform one step further along +X. The start
            // platform adds to platformsLaid but not to totalPlatformNombor.
            currentVect = initialVect;
            enableLaid(*first);
        }
    }
    SummonPlatforms();
    // The heading is set only now; until then all four flags keep their initial values, which is
    // why the row steps by additionalVectPlatX and not by headingStep().
    forwardXMode = true;
    backwardXMode = false;
    forwardZMode = false;
    backwardZMode = false;
}

void PlatformManager::SummonPlatforms() {
    // The start row always runs along +X, whatever the heading fields hold.
    for (i = 0; i < ForLoopMax; ++i) {
        engine::GameObject* platform =
            theBasicPlatformPooler ? theBasicPlatformPooler->GetPooledObject() : nullptr;
        if (!platform) {
            return;
        }
        instantiatedPlatformGO = platform;
        assignedVect = currentVect + additionalVectPlatX;
        platform->setLocalPosition(assignedVect);
        currentVect = assignedVect;
        ++totalPlatformNombor;
        // Enabling has to happen inside the loop: the pool hands out its first inactive copy, so a
        // platform left disabled would be returned again on the next pass.
        enableLaid(*platform);
    }
}

// Picks a kind from the band `v` falls in, then falls back to Plain where the previous platform or
// the heading rules that kind out. The bands must be contiguous, because a value in a gap would
// reach the last line and count as a downward jump. With the initial limits, 0.7 on +X gives
// TurnLeft if the last platform was neither a jump nor a turn.
PlatformKind PlatformManager::selectKind(float v) {
    const bool afterJump =
        previousPlatform == PlatformKind::JumpUp || previousPlatform == PlatformKind::JumpDown;
    const bool headingZ = forwardZMode && !forwardXMode;
    if (v <= FirstUp) {
        // The further draw is made only when the first two conditions hold.
        if (afterJump && currentLevel >= 2 && world().random().value() <= 0.25f) {
            return PlatformKind::Spike;
        }
        return PlatformKind::Plain;
    }
    if (SecondLow < v && v <= SecondHigh) {
        // Along +Z this band turns right, back to +X, and the next band holds spikes; along +X
        // this band holds spikes and the next turns left, to +Z. Swapping the two roles keeps the
        // track to those two headings.
        if (headingZ) {
            return !afterJump && turnDirection == 0 ? PlatformKind::TurnRight : PlatformKind::Plain;
        }
        return previousPlatform != PlatformKind::Spike ? PlatformKind::Spike : PlatformKind::Plain;
    }
    if (ThirdLow < v && v <= ThirdHigh) {
        if (headingZ) {
            return previousPlatform != PlatformKind::Spike ? PlatformKind::Spike
                                                           : PlatformKind::Plain;
        }
        return !afterJump && turnDirection == 0 ? PlatformKind::TurnLeft : PlatformKind::Plain;
    }
    if (FourthLow < v && v <= FourthHigh) {
        return !afterJump ? PlatformKind::JumpUp : PlatformKind::Plain;
    }
    return !afterJump ? PlatformKind::JumpDown : PlatformKind::Plain;
}

PlatformPooler* PlatformManager::poolForSpecial(PlatformKind kind) const {
    switch (kind) {
    case PlatformKind::TurnRight:
        return theBasicPlatformTurnRightPooler;
    case PlatformKind::Spike:
        return theSpikePlatformPooler;
    case PlatformKind::TurnLeft:
        return theBasicPlatformTurnLeftPooler;
    case PlatformKind::JumpUp:
        return theBasicPlatformJumpPooler;
    case PlatformKind::JumpDown:
        return theBasicPlatformJumpDownPooler;
    case PlatformKind::FakeTurnLeft:
        return theFakePlatformTurnLeftPooler;
    case PlatformKind::FakeTurnRight:
        return theFakePlatformTurnRightPooler;
    default:
        return theBasicPlatformPooler;
    }
}

engine::Vec3 PlatformManager::headingStep() const {
    if (forwardXMode) {
        return additionalVectPlatX;
    }
    if (backwardXMode) {
        return lessitionalVectPlatX;
    }
    if (forwardZMode) {
        return additionalVectPlatZ;
    }
    if (backwardZMode) {
        return lessitionalVectPlatZ;
    }
    // With no heading set the step is initialVect, zero by default, so a platform would land on
    // currentVect itself.
    return initialVect;
}

void PlatformManager::CheckingTotalPlatformNombor() {
    // The test lets one platform past the limit, and this class only raises the count. With
    // ForLoopMax 10 the row leaves 10, the next lay makes it 11, and further calls return until
    // the count is brought down again.
    if (totalPlatformNombor > ForLoopMax) {
        return;
    }
    const float v = world().random().value();
    testingFloat = v;
    const PlatformKind kind = selectKind(v);
    currentPlatform = kind;

    PlatformPooler* pool = theBasicPlatformPooler;
    bool sideMoving = false;
    if (kind == PlatformKind::Plain) {
        // A second draw chooses the variant of a plain platform. Draws above 0.3 and up to 0.33,
        // and those above 0.5, keep the basic pool, as do the side-moving and charging ranges
        // during a cooldown.
        const float w = world().random().value();
        LevelUpRandom = w;
        if (w <= 0.1f) {
            pool = theBasicPlatformPUPooler; // neither looks at the cooldown nor starts it
        } else if (w <= 0.3f) {
            if (!changingDirectionBool) {
                pool = theSideMovingPlatformPooler;
                sideMoving = true;
                startCooldown();
            }
        } else if (w > 0.33f && w <= 0.5f) {
            if (!changingDirectionBool) {
                pool = theChargingPlatformPooler;
                startCooldown();
            }
        }
        turnDirection = 0;
        tempoYVect = initialVect;
        // All plain variants are recorded alike, so the next selection cannot tell a charging
        // platform from a basic one.
        previousPlatform = PlatformKind::Plain;
    } else {
        // During a cooldown the basic pool stays selected, and neither a turn nor a change of
        // level follows.
        if (changingDirectionBool) {
            turnDirection = 0;
            tempoYVect = initialVect;
        } else {
            pool = poolForSpecial(kind);
            turnDirection =
                kind == PlatformKind::TurnRight ? 1 : (kind == PlatformKind::TurnLeft ? 2 : 0);
            if (kind == PlatformKind::JumpUp) {
                // This offset is added after the jump platform is placed. From (5,0,0) along +X,
                // the platform lands on (6,0,0), currentVect becomes (7,1,0) and the next platform
                // lands on (8,1,0).
                tempoYVect = additionVectPlatY + headingStep();
            } else if (kind == PlatformKind::JumpDown) {
                tempoYVect = lessiditionalVectPlatY + headingStep();
            } else {
                tempoYVect = initialVect;
            }
            startCooldown();
        }
        // Records the kind that was drawn, even when the cooldown put a basic platform in its
        // place.
        previousPlatform = kind;
    }

    engine::GameObject* platform = pool ? pool->GetPooledObject() : nullptr;
    if (!platform) {
        return; // the scene gave this pool no template
    }
    instantiatedPlatformGO = platform;
    if (sideMoving) {
        // The moving part turns so that it glides across the track, whichever way it runs.
        if (engine::GameObject* mover = platform->child(0)) {
            mover->setEulerAngles({0, forwardXMode ? 90.0f : 0.0f, 0});
        }
    }

    assignedVect = currentVect + headingStep();
    platform->setLocalPosition(assignedVect);
    currentVect = assignedVect + tempoYVect;
    // Turning after placement leaves the turn platform on the old heading; the next one takes the
    // first step in the new direction.
    changeHeading();

    ++totalPlatformNombor;
    // Enabled last, so that the platform is already in its final place when it becomes active.
    enableLaid(*platform);
}

void PlatformManager::changeHeading() {
    if (turnDirection != 1 && turnDirection != 2) {
        return;
    }
    const bool left = turnDirection == 2;
    // All four flags are copied first because each new value depends on an old one that another
    // assignment overwrites. A left turn from +X sets only forwardZMode, and a right turn from
    // there sets only backwardZMode.
    const bool x = forwardXMode, bx = backwardXMode, z = forwardZMode, bz = backwardZMode;
    // Left: +X -> +Z -> -X -> -Z -> +X. Right: the other way round.
    forwardXMode = left ? bz : z;
    forwardZMode = left ? x : bx;
    backwardXMode = left ? z : bz;
    backwardZMode = left ? bx : x;
}

// Callers in this class check that the flag is clear first, so they never have two cooldowns
// running that could end each other early.
void PlatformManager::startCooldown() {
    startRoutine(AlreadySelectedCO());
    changingDirectionBool = true;
}

engine::Routine PlatformManager::AlreadySelectedCO() {
    // The level is read once, before the wait, so a level change during a cooldown affects only
    // the next one. By default the wait shrinks from 0.6 seconds at level 1 or below to 0.4 from
    // level 8 on.
    const std::int32_t level = currentLevel;
    if (level >= 8) {
        co_await changingDirectionp5WFS;
    } else if (level >= 4) {
        co_await changingDirectionp7WFS;
    } else if (level == 3) {
        co_await changingDirection1WFS;
    } else if (level == 2) {
        co_await changingDirection2WFS;
    } else {
        co_await changingDirection3WFS;
    }
    changingDirectionBool = false;
}

void PlatformManager::PlatformChanceChecker() {
    writeBands(*this, currentLevel);
}

void PlatformManager::enableLaid(engine::GameObject& platform) {
    ++platformsLaid;
    platform.setActive(true);
}

} // namespace zelk
