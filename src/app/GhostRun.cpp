/*
 * Re-simulates a second run of the scene's track and reports where its cube stands. follow() does
 * the work: after a scene load it chooses a replay, then plays ghost frames until the ghost has
 * run as long since its start as the player has; pose() only reads the outcome. race() and
 * raceInDaily() store a replay and, outside a run, make the next follow() choose again. In both
 * worlds a beginGameTime below zero means that the run has not started.
 */
#include "app/GhostRun.h"

#include "engine/World.h"
#include "game/daily/DailyRun.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"
#include "platform/scripted/ScriptedServices.h"
#include "platform/stores/ReplayFiles.h"
#include "replay/ReplayFormat.h"
#include "replay/ReplayPlayer.h"
#include "sim/ReplayWorld.h"

namespace zelk {

namespace {
// Most frames the ghost runs to catch up in one of the game's (its start screen, once).
constexpr int maxCatchUpFrames = 20'000;

const PlayerController* playerOf(engine::World& world) {
    const engine::GameObject* cube = world.findWithTag(tags::Player);
    return cube ? cube->behaviour<PlayerController>() : nullptr;
}
} // namespace

// One ghost's world with pointers into it. The world is declared first because members are
// initialised in declaration order and the pointers are looked up in it; either may be null, and
// pose() then shows nothing.
struct GhostRun::Run {
    Run(const Settings& settings, replay::Replay recorded)
        : run(settings, std::move(recorded)), cube(run.world.findWithTag(tags::Player)),
          controller(cube ? cube->behaviour<PlayerController>() : nullptr) {}

    ReplayWorld run;
    const engine::GameObject* cube;
    const PlayerController* controller;
};

GhostRun::GhostRun(const Settings& settings, const DailyRunState* daily,
                   std::filesystem::path dailyBest, std::optional<replay::Replay> given)
    : settings_(settings), daily_(daily), dailyBest_(std::move(dailyBest)),
      given_(std::move(given)) {}

GhostRun::~GhostRun() = default;

void GhostRun::choose(engine::World& world) {
    // Dropped first, so that every early return below leaves no ghost instead of the previous
    // scene's.
    run_.reset();
    player_ = playerOf(world);
    // A given replay wins over the daily ones, but only on its own seed: one of seed 7 is passed
    // over in a scene of seed 9. It is copied, not moved, so that a later load of its track can
    // race it again.
    if (given_ && given_->seed == world.sceneSeed()) {
        run_ = std::make_unique<Run>(settings_, *given_);
        return;
    }
    if (!daily_ || !daily_->active) {
        return;
    }
    if (inDaily_ && inDaily_->seed == world.sceneSeed()) {
        run_ = std::make_unique<Run>(settings_, *inDaily_);
        return;
    }
    if (dailyBest_.empty()) {
        return;
    }
    try {
        replay::Replay best = replay::decodeReplay(platform::readReplayFile(dailyBest_));
        if (best.seed == world.sceneSeed()) {
            run_ = std::make_unique<Run>(settings_, std::move(best));
        }
    } catch (const replay::ReplayError&) {
        // None kept yet, or unreadable (the saves' own check sets it aside): no ghost.
    }
}

bool GhostRun::runUnderWay() const {
    // player_ belongs to the scene chosen for, which must still be the world's.
    return world_ && world_->sceneLoads() == sceneLoads_ && player_ && player_->beginGameTime >= 0;
}

void GhostRun::chooseAgainSoon() {
    if (!runUnderWay()) {
        // Differs from the world's load count, which makes the next follow() call choose().
        sceneLoads_ = -1;
    }
}

void GhostRun::race(replay::Replay recorded) {
    given_ = std::move(recorded);
    chooseAgainSoon();
}

void GhostRun::raceInDaily(std::optional<replay::Replay> recorded) {
    inDaily_ = std::move(recorded);
    chooseAgainSoon();
}

void GhostRun::follow(engine::World& world) {
    world_ = &world;
    if (world.sceneLoads() != sceneLoads_) {
        sceneLoads_ = world.sceneLoads();
        choose(world);
    }
    if (!run_ || !player_ || player_->beginGameTime < 0) {
        return; // the ghost waits at the start until the player starts
    }
    // With the world at 12.0 s and the player's start at 4.5 s, runTime is 7.5 s. A ghost that
    // started at 2.0 s in its own world then plays until that world reaches 9.5 s.
    const double runTime = world.time().time - player_->beginGameTime;
    for (int frames = 0; frames < maxCatchUpFrames && !run_->run.player.done(); ++frames) {
        const PlayerController* ghost = run_->controller;
        // Until the recorded start is reached this stays false, so the ghost's wait on its start
        // screen is played through without counting. If the frame cap ends the loop first, the
        // next follow() carries on from there.
        if (ghost && ghost->beginGameTime >= 0 &&
            run_->run.world.time().time - ghost->beginGameTime >= runTime) {
            break;
        }
        run_->run.player.playFrame();
    }
    if (!run_->run.player.stopReason().empty()) {
        world.log().write("the ghost's replay is refused: " + run_->run.player.stopReason());
        // Without a run the later calls return early, so the refusal is logged once per choice.
        run_.reset();
    }
}

bool GhostRun::pose(engine::Vec3& position) const {
    if (!run_ || !run_->cube || !run_->controller || !player_ || player_->beginGameTime < 0) {
        return false;
    }
    if (daily_ && !daily_->ghostShown) {
        return false; // GHOST OFF hides every ghost
    }
    if (run_->controller->beginGameTime < 0 || !run_->controller->alive) {
        return false;
    }
    position = run_->cube->position();
    return true;
}

} // namespace zelk
