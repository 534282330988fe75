#include "builtinplayer/Autoplay.h"

#include "engine/World.h"
#include "game/pieces/BasicPlatformJibun.h"
#include "game/pieces/PlatformTags.h"
#include "game/pieces/SpikeCycle.h"
#include "game/run/FindPlayer.h"
#include "game/run/PlayerController.h"
#include "game/track/PlatformManager.h"
#include "game/track/PlatformPooler.h"
#include "replay/RunRecorder.h"

#include <cmath>

namespace zelk::autoplay {

namespace {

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
    return static_cast<int>(std::floor(due / t.fixedDeltaTime + 1e-9));
}

constexpr float chargeRoom = 0.35f; // hold on a charging platform unless the bar is this near full
constexpr float chargeSeconds = 0.85f; // stop before the charge (1 s held) is used up
constexpr float spikeMargin = 0.04f;   // seconds of slack on either side of a crossing
// Spikes this far ahead along the track are decided on: far enough to stop before the turn or
// jump window that may lie between.
constexpr float lookAhead = 3.4f;
// Each jump on the way needs the decision this much earlier: the cube cannot stop in the air,
// nor on a jump platform (the press would jump).
constexpr float jumpLookAhead = 2.2f;
// How high the cube's centre rests above the centre of the platform it stands on.
constexpr float restHeight = 0.45f;
// The cube's box meets the spikes' box within this distance of their centres.
constexpr float spikeReach = 0.4f + 0.25f + 0.02f;
// A turn or jump platform this near the cube's resting place on both axes would hold it in
// the platform's window.
constexpr float windowReach = 0.8f;
// Centres this near in height count as one level.
constexpr float sameLevel = 0.6f;
// The cube needs this much room beyond its coasting distance to stop short of spikes.
constexpr float stopRoom = 0.02f;
// A landed-on spike platform this far to the side of the cube's heading is behind a turn.
constexpr float besideTrack = 0.5f;
// The bar counts as full this near its maximum.
constexpr float fullBar = 0.02f;

bool isLiveSpikePlatform(const engine::GameObject& copy) {
    return copy.activeInHierarchy() && copy.compareTag(tags::SpikePlatform);
}

// Stopped at `rest`, the cube would stand on the spikes of a spike platform.
bool restsOnSpikes(const SpikePlatformPooler& pool, engine::Vec3 rest) {
    for (const engine::GameObject* copy : pool.pooledObjects) {
        if (!isLiveSpikePlatform(*copy)) {
            continue;
        }
        const engine::Vec3 d = copy->position() - rest;
        if (std::abs(d.x) < spikeReach && std::abs(d.z) < spikeReach && std::abs(d.y) < sameLevel) {
            return true;
        }
    }
    return false;
}

// Stopped at `rest`, the cube would stand where a turn or jump window may open.
bool restsInWindow(const PlatformManager& generator, engine::Vec3 rest) {
    const PlatformPooler* windowPools[4] = {
        generator.theBasicPlatformTurnLeftPooler, generator.theBasicPlatformTurnRightPooler,
        generator.theBasicPlatformJumpPooler, generator.theBasicPlatformJumpDownPooler};
    for (const PlatformPooler* windows : windowPools) {
        if (!windows) {
            continue;
        }
        for (const engine::GameObject* copy : windows->pooledObjects) {
            if (!copy->activeInHierarchy()) {
                continue;
            }
            const engine::Vec3 d = copy->position() - rest;
            if (std::abs(d.x) < windowReach && std::abs(d.z) < windowReach &&
                std::abs(d.y + restHeight) < sameLevel) {
                return true;
            }
        }
    }
    return false;
}

// The cube has landed on the platform (its material changed).
bool landedOn(const engine::GameObject& copy) {
    const BasicPlatformJibun* jibun = copy.behaviour<BasicPlatformJibun>();
    return jibun && jibun->jibunRenderer && jibun->jibunRenderer->material != jibun->jibunMAT[0];
}

// The cube has cleared spikes `d` away from it: they are behind it, or behind a turn.
bool clearedOf(engine::Vec3 d, engine::Vec3 heading) {
    return std::abs(across(d, heading)) > besideTrack || along(d, heading) < -spikeReach;
}

// Jumps between the platform the cube stands on and one `d` away from the cube.
int jumpsTo(engine::Vec3 d, const PlayerController& player) {
    const float levels = std::abs(d.y + player.jibunXform->position().y -
                                  player.jibunXform->localPosition().y + restHeight);
    return static_cast<int>(levels + 0.5f);
}

// Spikes `path` along the track, `jumps` jumps away, are too far to decide on now.
bool beyondDecision(float path, int jumps) {
    return path - spikeReach > lookAhead + jumpLookAhead * static_cast<float>(jumps) || jumps > 1;
}

const SpikeCycle* spikeCycleOf(const engine::GameObject& copy) {
    const engine::GameObject* spikes = copy.child(0);
    return spikes ? spikes->behaviour<SpikeCycle>() : nullptr;
}

} // namespace

Autoplay::Autoplay(engine::World& world, replay::RunRecorder* recorder)
    : world_(world), recorder_(recorder), sceneLoads_(world.sceneLoads()) {}

void Autoplay::forgetRun() {
    turnedAt_ = nullptr;
    jumpedFor_[0] = jumpedFor_[1] = jumpedFor_[2] = 0;
    jumpPressed_ = false;
}

void Autoplay::setEnabled(bool enabled) {
    if (!enabled && hold_ != Hold::None) {
        release();
    }
    enabled_ = enabled;
}

void Autoplay::press(Hold why) {
    if (advising_ ? world_.ui().holdControlShown()
                  : world_.ui().pressHoldControl(engine::UiSystem::consoleHoldPointer)) {
        hold_ = why;
        heldSeconds_ = 0;
        if (recorder_ && !advising_) {
            recorder_->builtInPlayerPressed();
        }
        stats_.taps += why == Hold::Tap;
        ++stats_.presses;
    }
}

void Autoplay::release() {
    if (!advising_) {
        world_.ui().releaseHoldControl(engine::UiSystem::consoleHoldPointer);
    }
    hold_ = Hold::None;
}

bool Autoplay::turnNow(const PlayerController& player, const PlatformManager& generator,
                       int steps) {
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
    if (!corner || corner == turnedAt_) {
        return false;
    }
    // Turn when, after the coming frame's steps, the cube is as near the corner's centre as it
    // will get: the press takes effect after them.
    const float perStep = player.speed * world_.time().fixedDeltaTime;
    const float offset =
        along(here - corner->position(), heading) + perStep * static_cast<float>(steps);
    if (offset >= -0.5f * perStep) {
        turnedAt_ = corner;
        return true;
    }
    return false;
}

Autoplay::SpikeOutlook Autoplay::spikeAhead(const PlayerController& player,
                                            const PlatformManager& generator, int steps) const {
    SpikeOutlook outlook;
    const SpikePlatformPooler* pool = generator.theSpikePlatformPooler;
    if (!pool) {
        return outlook;
    }
    const engine::Vec3 here = player.jibunXform->position();
    const float speed = player.speed;
    const double now = world_.time().time;
    const float step = world_.time().fixedDeltaTime;
    // Where the cube would come to rest if it stopped now: never on top of spikes, nor where a
    // turn or jump window may open before the press lands (it would turn or jump).
    const engine::Vec3 heading = headingOf(player);
    const bool moving = player.ContinueMovement;
    const float coast = moving ? speed * step * static_cast<float>(steps + 1) : 0.0f;
    const engine::Vec3 rest = here + heading * coast;
    if (restsOnSpikes(*pool, rest) || restsInWindow(generator, rest)) {
        return outlook;
    }
    // Moving again from the step after the next frame's steps.
    const double lag = step * (steps + 1);
    for (const engine::GameObject* copy : pool->pooledObjects) {
        if (!isLiveSpikePlatform(*copy)) {
            continue;
        }
        const engine::Vec3 d = copy->position() - here;
        // Landed on: it matters only until the cube has cleared its spikes.
        if (landedOn(*copy) && clearedOf(d, heading)) {
            continue;
        }
        // The track runs along the axes and never turns twice in a row, so near the cube the
        // way along the track to a platform ahead is the sum of the axis distances.
        const float path = std::abs(d.x) + std::abs(d.z);
        const int jumps = jumpsTo(d, player);
        if (beyondDecision(path, jumps)) {
            continue;
        }
        const SpikeCycle* cycle = spikeCycleOf(*copy);
        if (!cycle) {
            continue;
        }
        // Too close to stop short of it: going on is the better chance.
        if (moving && path - spikeReach < coast + stopRoom) {
            continue;
        }
        outlook.ahead = true;
        // A jump on the way covers its length at once, and makes the arrival less certain.
        const float travel = path - player.JumpXZVal * static_cast<float>(jumps);
        const float slack = spikeMargin * static_cast<float>(1 + jumps);
        const double start = now + lag + (travel - spikeReach) / speed - slack;
        const double end = now + lag + (travel + spikeReach) / speed + slack;
        if (!cycle->harmlessBetween(start > now ? start : now, end)) {
            outlook.safeToGo = false;
        }
    }
    return outlook;
}

void Autoplay::beforeFrame() {
    if (!enabled_) {
        return;
    }
    // A new scene has new corners and a new run: what was done in the last one is no guide
    // (its corner is freed, and a new object may be given the same address).
    if (world_.sceneLoads() != sceneLoads_) {
        sceneLoads_ = world_.sceneLoads();
        forgetRun();
    }
    PlayerController* player = findPlayer(world_);
    PlatformManager* generator = player ? player->thePlatformManager : nullptr;
    if (!player || !generator || !player->jibunXform || !player->beginGame || !player->alive) {
        if (hold_ != Hold::None) {
            release();
        }
        return;
    }
    heldSeconds_ += world_.time().deltaTime;
    // The steps of the coming frame, for every decision of this one. Where spikes are is worked
    // out only where a decision needs it.
    const int steps = stepsNextFrame(world_);
    if (hold_ != Hold::None) {
        keepOrRelease(*player, *generator, steps);
    } else {
        choosePress(*player, *generator, steps);
    }
}

void Autoplay::keepOrRelease(const PlayerController& player, const PlatformManager& generator,
                             int steps) {
    switch (hold_) {
    case Hold::Tap:
        release();
        return;
    case Hold::Stop:
        if (spikeAhead(player, generator, steps).safeToGo || player.energy() <= 0.0f) {
            release();
        }
        return;
    case Hold::Charge:
        if (!player.chargingStation || heldSeconds_ >= chargeSeconds ||
            player.energy() >= player.EnergySlider->maxValue - fullBar ||
            spikeAhead(player, generator, steps).mustStop()) {
            release();
        }
        return;
    case Hold::None:
        return;
    }
}

void Autoplay::choosePress(const PlayerController& player, const PlatformManager& generator,
                           int steps) {
    if (player.canJumpUp || player.canJumpDown) {
        const engine::Vec3 t = player.targetJumpVect;
        if (!jumpPressed_ || t.x != jumpedFor_[0] || t.y != jumpedFor_[1] || t.z != jumpedFor_[2]) {
            jumpedFor_[0] = t.x;
            jumpedFor_[1] = t.y;
            jumpedFor_[2] = t.z;
            jumpPressed_ = true;
            press(Hold::Tap);
        }
        return;
    }
    if (player.canTurnLeft || player.canTurnRight) {
        if (turnNow(player, generator, steps)) {
            press(Hold::Tap);
        }
        return;
    }
    const SpikeOutlook spikes = spikeAhead(player, generator, steps);
    // Only a cube standing on a platform can wait; in the air a stop would drop it.
    const bool grounded = player.jibunRB->velocity.y == 0.0f && !player.jumpUp && !player.jumpDown;
    if (spikes.mustStop() && grounded) {
        press(Hold::Stop);
        return;
    }
    if (player.chargingStation && player.energy() < player.EnergySlider->maxValue - chargeRoom &&
        !spikes.ahead && grounded) {
        press(Hold::Charge);
    }
}

} // namespace zelk::autoplay
