/*
 * Tests the running game against a set of rules after fixed steps and keeps the first one broken.
 * attach() makes check() the world's fixed-step observer; check() goes from the time scale to
 * placements and velocities, then to the player and the track generator, and goes no further once
 * a violation is found. After that check() returns at once, so the check count and pool peaks stay
 * as they stood then. The stored coin balance is read once and cached, so storedBalanceChanged()
 * has to be called after a write to it.
 */
#include "checks/InvariantChecker.h"

#include "engine/World.h"
#include "game/run/FindPlayer.h"
#include "game/run/PlayerController.h"
#include "game/run/PreferenceKeys.h"
#include "game/run/PreferenceStores.h"
#include "game/track/PlatformManager.h"
#include "game/track/PlatformPooler.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace zelk::checks {

namespace {

bool finite(engine::Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string text(engine::Vec3 v) {
    std::ostringstream out;
    out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
    return out.str();
}

int flagsSet(bool a, bool b, bool c, bool d) {
    return int(a) + int(b) + int(c) + int(d);
}

// 1 while playing, 0.0001 under a menu, and the resume ramp from 0.1 up to 1.
bool allowedTimeScale(float scale) {
    // The menu value is compared exactly, so 0.0002 or 0 is refused. NaN is refused too, as every
    // comparison with it is false.
    return scale == 0.0001f || (scale >= 0.1f && scale <= 1.0f);
}

} // namespace

InvariantChecker::InvariantChecker(engine::World& world, InvariantLimits limits)
    : world_(world), limits_(limits) {}

InvariantChecker::~InvariantChecker() {
    // The observer holds this checker's address, so it must be taken off before the checker goes,
    // and the world has to outlive the checker. One that was never attached leaves the world's
    // observer alone.
    if (attached_) {
        world_.setFixedStepObserver({});
        world_.trackPlacementChanges(false);
    }
}

void InvariantChecker::attach() {
    world_.trackPlacementChanges(true);
    world_.setFixedStepObserver([this] { check(); });
    attached_ = true;
}

void InvariantChecker::storedBalanceChanged() {
    // Dropping the cached value makes the next comparison read the store again. The pick-up count
    // and the scene are noted with it, so that coins already saved are not counted as unsaved
    // later.
    storedBalance_.reset();
    const PlayerController* player = findPlayer(world_);
    pickedUpWhenSaved_ = player ? player->coinsPickedUp : 0;
    sceneWhenSaved_ = world_.sceneLoads();
}

void InvariantChecker::report(std::string what) {
    if (violation_) {
        return;
    }
    const engine::Time& time = world_.time();
    violation_ = InvariantViolation{std::move(what), time.frameCount, time.fixedStepCount};
}

void InvariantChecker::check() {
    if (violation_) {
        return;
    }
    // Counted before the tests, so the check that finds the violation is included.
    ++checks_;
    const float scale = world_.time().timeScale;
    if (!allowedTimeScale(scale)) {
        std::ostringstream out;
        out << "time scale " << scale << " is none of 1, 0.0001 or the resume ramp 0.1 to 1";
        report(out.str());
        return;
    }
    checkObjects();
    if (!violation_) {
        checkRun();
    }
}

std::map<std::string, std::size_t> InvariantChecker::peakPoolCopies() const {
    std::map<std::string, std::size_t> peaks;
    for (std::size_t i = 0; i < poolNames_.size(); ++i) {
        // A slot stays unnamed until checkGenerator() has met its pool, and is left out here.
        // Pools that share a name share one entry, which takes the later slot's peak.
        if (!poolNames_[i].empty()) {
            peaks[poolNames_[i]] = peakPoolCopies_[i];
        }
    }
    return peaks;
}

void InvariantChecker::checkObjects() {
    // A placement can only have gone bad where it was written: the world hands out the objects
    // whose placement changed since the last check (all of them at the first).
    world_.takePlacementChanges([this](const engine::GameObject& object) {
        if (violation_) {
            return;
        }
        if (!finite(object.localPosition()) || !finite(object.eulerAngles())) {
            report("object " + object.name() + " has a placement that is not finite: position " +
                   text(object.localPosition()) + ", angles " + text(object.eulerAngles()));
        }
    });
    if (violation_) {
        return;
    }
    // Velocities are open fields: every body is looked at (a scene has one or two).
    for (const auto& entry : world_.bodyObjects().entries()) {
        const engine::GameObject& object = *entry.item;
        if (object.pendingRemoval()) {
            continue;
        }
        if (const engine::RigidBody* body = object.rigidBody(); body && !finite(body->velocity)) {
            report("object " + object.name() +
                   " has a velocity that is not finite: " + text(body->velocity));
            return;
        }
    }
}

void InvariantChecker::checkRun() {
    const PlayerController* player = findPlayer(world_);
    // The generator is reached through the player, so without a player neither is checked.
    if (!player) {
        return;
    }
    checkPlayer(*player);
    if (!violation_ && player->thePlatformManager) {
        checkGenerator(*player->thePlatformManager);
    }
}

void InvariantChecker::checkPlayer(const PlayerController& player) {
    const int headings = flagsSet(player.forwardingXMode, player.backwardingXMode,
                                  player.forwardingZMode, player.backwardingZMode);
    // Code that tests the flags in turn, as the built-in player's headingOf does, would take the
    // first of two set flags, and backward Z when none is set.
    if (headings != 1) {
        report("the player has " + std::to_string(headings) + " heading flags set, not 1");
        return;
    }
    if (player.EnergySlider) {
        const float e = player.EnergySlider->value();
        // The range test is negated so that NaN is reported: e < min || e > max would be false for
        // it and let it through.
        if (!(e >= player.EnergySlider->minValue && e <= player.EnergySlider->maxValue)) {
            std::ostringstream out;
            out << "energy " << e << " is outside the bar's range " << player.EnergySlider->minValue
                << " to " << player.EnergySlider->maxValue;
            report(out.str());
            return;
        }
    }
    if (player.CoinCount < 0) {
        report("the coin balance is negative: " + std::to_string(player.CoinCount));
        return;
    }
    if (balanceStore_ && player.hasStarted() && player.beginGameTime < 0) {
        // An absent key is cached as 0 like any other value, so later steps do not read the store
        // again.
        if (!storedBalance_) {
            storedBalance_ = balanceStore_->GetInt(keys::CoinCountPP); // 0 when absent
        }
        const std::int32_t stored = *storedBalance_;
        // A coin on the start platform may be picked up before the start; it is saved with the
        // rest of the run's coins at the game over, or earlier with the whole balance.
        const std::int32_t unsaved =
            player.coinsPickedUp -
            (sceneWhenSaved_ == world_.sceneLoads() ? pickedUpWhenSaved_ : 0);
        // With a balance of 12 and 3 coins picked up, 2 of them before the last save in this
        // scene, 1 is unsaved and the store must hold 11. If the scene has reloaded since that
        // save, the old count does not apply and all 3 are unsaved.
        if (stored != player.CoinCount - unsaved) {
            report("before the run the game's coin balance is " + std::to_string(player.CoinCount) +
                   " (" + std::to_string(unsaved) +
                   " picked up since it was last saved) but the stored balance is " +
                   std::to_string(stored));
            return;
        }
    }
}

void InvariantChecker::checkGenerator(const PlatformManager& generator) {
    const int headings = flagsSet(generator.forwardXMode, generator.backwardXMode,
                                  generator.forwardZMode, generator.backwardZMode);
    // The generator takes its heading at the end of its start-up, with the start row.
    if (headings > 1 || (headings == 0 && generator.platformsLaid > 0)) {
        report("the generator has " + std::to_string(headings) + " heading flags set, not 1");
        return;
    }
    // With ForLoopMax at 10, a total of 11 passes and 12 is reported.
    if (generator.totalPlatformNombor > generator.ForLoopMax + 1) {
        report("totalPlatformNombor " + std::to_string(generator.totalPlatformNombor) +
               " is above ForLoopMax + 1 = " + std::to_string(generator.ForLoopMax + 1));
        return;
    }
    const std::array<const PlatformPooler*, 11> pools = generator.pools();
    for (std::size_t i = 0; i < pools.size(); ++i) {
        const PlatformPooler* pool = pools[i];
        if (!pool) {
            continue;
        }
        // Name and peak are tied to the slot number, so pools() has to keep its order from one
        // scene to the next.
        if (poolNames_[i].empty()) {
            poolNames_[i] = pool->gameObject().name();
        }
        const std::size_t copies = pool->pooledObjects.size();
        // The peak is raised before the limit is tested, so it includes the count that breaks the
        // limit; a count equal to the limit passes.
        peakPoolCopies_[i] = std::max(peakPoolCopies_[i], copies);
        if (copies > limits_.poolCopies) {
            report("pool " + pool->gameObject().name() + " has made " + std::to_string(copies) +
                   " copies, more than " + std::to_string(limits_.poolCopies));
            return;
        }
    }
}

} // namespace zelk::checks
