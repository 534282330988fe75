/*
 * Plays the game unattended by pressing and releasing the UI's hold control with the console
 * pointer. beforeFrame reads the player and the active platform copies, then either deals with the
 * hold in progress or starts at most one new one. hold_ remembers why the control is down, and
 * that reason decides when it is let go. A jump goes before a turn, a turn before waiting for
 * spikes, and charging comes last. Turns and spike crossings are predicted from the cube's speed
 * and the world's fixed steps.
 */
#include "frontend/headless/Autoplay.h"

#include "engine/World.h"
#include "game/pieces/PlatformTags.h"
#include "game/pieces/SpikeCycle.h"
#include "game/run/PlayerController.h"
#include "game/track/PlatformManager.h"
#include "game/track/PlatformPooler.h"

#include <cmath>

namespace zelk {

namespace {

// A unit vector on the x or z axis, -z when none of the three tested modes is set. along and
// across need the unit length to return plain distances.
engine::Vec3 headingOf(const PlayerController& p) {
    if (p.forwardingXMode) {
        return {1, 0, 0};
    }
    if (p.backwardingXMode) {
        return {-1, 0, 0};
    }
    if (p.forwardingZMode) {
        return {0, 0, 1};
    }
    return {0, 0, -1};
}

// Signed distance on the heading, height left out: positive in front, negative behind. With
// heading {0, 0, -1}, the vector {1, 0, -2} is 2 along and -1 across.
float along(engine::Vec3 v, engine::Vec3 heading) {
    return v.x * heading.x + v.z * heading.z;
}
float across(engine::Vec3 v, engine::Vec3 heading) {
    return v.x * heading.z - v.z * heading.x;
}

// Fixed steps the next frame will run, if it is as long as the last one.
int stepsNextFrame(const engine::World& world) {
    const engine::Time& t = world.time();
    const double frame = t.deltaTime > 0 ? t.deltaTime : 1.0 / 60.0;
    const double due = t.time + frame - t.fixedTime;
    // The tiny addend keeps rounding from flooring a whole number of due steps to one less. With
    // steps of 0.02 s, 0.05 s due gives 2.
    return static_cast<int>(std::floor(due / t.fixedDeltaTime + 1e-9));
}

constexpr float chargeBelow = 0.55f;   // hold on a charging platform when the bar is this low
constexpr float chargeSeconds = 0.85f; // stop before the charge (1 s held) is used up
constexpr float spikeMargin = 0.06f;   // seconds of slack on either side of a crossing

} // namespace

Autoplay::Autoplay(engine::World& world) : world_(world) {}

void Autoplay::setEnabled(bool enabled) {
    if (!enabled && hold_ != Hold::None) {
        release();
    }
    enabled_ = enabled;
}

// hold_ and the timer change only when the UI reports the press as taken, so a failed press leaves
// nothing to release.
void Autoplay::press(Hold why) {
    if (world_.ui().pressHoldControl(engine::UiSystem::consolePointer)) {
        hold_ = why;
        heldSeconds_ = 0;
    }
}

void Autoplay::release() {
    world_.ui().releaseHoldControl(engine::UiSystem::consolePointer);
    hold_ = Hold::None;
}

bool Autoplay::turnNow(const PlayerController& player, const PlatformManager& generator) {
    const engine::Vec3 heading = headingOf(player);
    const engine::Vec3 here = player.jibunXform->position();
    // The corner is the turn platform the cube is over.
    const PlatformPooler* pools[2] = {
        player.canTurnLeft
            ? static_cast<const PlatformPooler*>(generator.theBasicPlatformTurnLeftPooler)
            : nullptr,
        player.canTurnRight
            ? static_cast<const PlatformPooler*>(generator.theBasicPlatformTurnRightPooler)
            : nullptr};
    const engine::GameObject* corner = nullptr;
    float best = 2.0f;
    for (const PlatformPooler* pool : pools) {
        if (!pool) {
            continue;
        }
        for (const engine::GameObject* copy : pool->pooledObjects) {
            if (!copy->activeInHierarchy()) {
                continue;
            }
            const engine::Vec3 d = here - copy->position();
            const float distance = std::abs(along(d, heading)) + std::abs(across(d, heading));
            if (distance < best && std::abs(d.y) < 1.0f) {
                best = distance;
                corner = copy;
            }
        }
    }
    // One press per corner: the cube can still be over it in the frames after the turn.
    if (!corner || corner == turnedAt_) {
        return false;
    }
    // Turn when, after the coming frame's steps, the cube is as near the corner's centre as it
    // will get: the press takes effect after them.
    const float perStep = player.speed * world_.time().fixedDeltaTime;
    const float offset = along(here - corner->position(), heading) +
                         perStep * static_cast<float>(stepsNextFrame(world_));
    // Half a step before the centre is the nearest a stepping cube is sure to get. With 0.1 per
    // step and one step due, a cube 0.16 short would reach -0.06 and waits; the next frame
    // predicts 0.04 and turns.
    if (offset >= -0.5f * perStep) {
        turnedAt_ = corner;
        return true;
    }
    return false;
}

bool Autoplay::spikeAhead(const PlayerController& player, const PlatformManager& generator,
                          bool& safeToGo) const {
    safeToGo = true;
    const SpikePlatformPooler* pool = generator.theSpikePlatformPooler;
    if (!pool) {
        return false;
    }
    const engine::Vec3 heading = headingOf(player);
    const engine::Vec3 here = player.jibunXform->position();
    const float speed = player.speed;
    const double now = world_.time().time;
    const float step = world_.time().fixedDeltaTime;
    bool found = false;
    for (const engine::GameObject* copy : pool->pooledObjects) {
        if (!copy->activeInHierarchy() || !copy->compareTag(tags::SpikePlatform)) {
            continue;
        }
        const engine::Vec3 d = copy->position() - here;
        const float ahead = along(d, heading);
        // The range behind the cube is a little longer than the 0.66 reach below, so a spike stays
        // in view until the cube's box has left it.
        if (ahead < -0.7f || ahead > 2.5f || std::abs(across(d, heading)) > 0.7f ||
            std::abs(d.y) > 0.8f) {
            continue;
        }
        const engine::GameObject* spikes = copy->child(0);
        const SpikeCycle* cycle = spikes ? spikes->behaviour<SpikeCycle>() : nullptr;
        if (!cycle) {
            continue;
        }
        found = true;
        // The cube's box meets the spikes' box from `reach` before their centre to `reach`
        // after it; moving from the next step on.
        const float reach = 0.4f + 0.25f + 0.01f;
        // At speed 5 with steps of 0.02 s, spikes 1.0 ahead are met from 0.028 s to 0.412 s from
        // now, slack included. When the boxes already meet, the start would lie in the past, so
        // the query begins at now.
        const double start = now + step + (ahead - reach) / speed - spikeMargin;
        const double end = now + step + (ahead + reach) / speed + spikeMargin;
        if (!cycle->harmlessBetween(start > now ? start : now, end)) {
            safeToGo = false;
        }
        // Only a spike close enough to need a decision now counts as ahead.
        if (ahead - reach > speed * step * 3 + 0.05f) {
            safeToGo = true;
            found = false;
        }
    }
    return found;
}

void Autoplay::beforeFrame() {
    if (!enabled_) {
        return;
    }
    engine::GameObject* cube = world_.findWithTag(tags::Player);
    PlayerController* player = cube ? cube->behaviour<PlayerController>() : nullptr;
    PlatformManager* generator = player ? player->thePlatformManager : nullptr;
    if (!player || !generator || !player->jibunXform || !player->beginGame || !player->alive) {
        if (hold_ != Hold::None) {
            release();
        }
        return;
    }
    // press set this to zero before the last frame ran, so adding that frame's length gives the
    // time held so far.
    heldSeconds_ += world_.time().deltaTime;

    bool safeToGo = true;
    const bool spike = spikeAhead(*player, *generator, safeToGo);

    switch (hold_) {
    // A tap lasts one frame. The return leaves any new press to a later call, so two presses never
    // merge into one.
    case Hold::Tap:
        release();
        return;
    case Hold::Stop:
        // safeToGo is worked out for a cube that moves from the next step on, so it answers
        // whether letting go now gets across. With no energy left, waiting ends anyway.
        if (safeToGo || player->energy() <= 0.0f) {
            release();
        }
        return;
    case Hold::Charge:
        if (!player->chargingStation || heldSeconds_ >= chargeSeconds ||
            player->energy() >= player->EnergySlider->maxValue - 0.02f || (spike && !safeToGo)) {
            release();
        }
        return;
    case Hold::None:
        break;
    }

    if (player->canJumpUp || player->canJumpDown) {
        const engine::Vec3 t = player->targetJumpVect;
        // The target is what identifies a jump: while it stays the same, no second press is made.
        // The return below holds back turns, stops and charging for as long as a jump is possible.
        if (!jumpPressed_ || t.x != jumpedFor_[0] || t.y != jumpedFor_[1] || t.z != jumpedFor_[2]) {
            jumpedFor_[0] = t.x;
            jumpedFor_[1] = t.y;
            jumpedFor_[2] = t.z;
            jumpPressed_ = true;
            press(Hold::Tap);
        }
        return;
    }
    if (player->canTurnLeft || player->canTurnRight) {
        if (turnNow(*player, *generator)) {
            press(Hold::Tap);
        }
        return;
    }
    if (spike && !safeToGo) {
        press(Hold::Stop);
        return;
    }
    // Charging starts below 0.55 but ends near the slider's maximum, so the hold does not flicker
    // around one level. It never starts with a spike close ahead.
    if (player->chargingStation && player->energy() < chargeBelow && !spike) {
        press(Hold::Charge);
    }
}

} // namespace zelk
