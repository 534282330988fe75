/*
 * Lets autoplay run the game until enough game time is played, a check fails, the driver closes or
 * an unrestarted game over ends it, then returns a JSON summary. Each pass clicks through the
 * menus, runs one console frame, finds the player again and updates the counts. started and
 * overCounted turn states that last many frames into single counts.
 */
#include "frontend/headless/AutoplayRun.h"

#include "engine/World.h"
#include "frontend/headless/Autoplay.h"
#include "frontend/headless/Console.h"
#include "frontend/headless/FindPlayer.h"
#include "frontend/headless/FrameDriver.h"
#include "frontend/headless/InvariantChecker.h"
#include "frontend/headless/InvariantStores.h"
#include "frontend/headless/ProcessMemory.h"
#include "frontend/headless/RunDumps.h"
#include "game/run/PlayerController.h"

namespace zelk {

namespace {

constexpr double firstMinute = 60;

} // namespace

// True only when a dead player's restart was clicked, which lets the caller count the next game
// over. BeginGame is tried only when the CloseTut click fails, so one call never does both.
bool goThroughMenus(engine::UiSystem& ui, const PlayerController* player, bool restart) {
    if (!player) {
        return false;
    }
    if (!player->alive) {
        return restart && ui.clickAction("RestartGame");
    }
    if (player->beginGameTime < 0 && !ui.clickAction("CloseTut")) {
        ui.clickAction("BeginGame");
    }
    return false;
}

nlohmann::json playAutoplayRun(Console& console, Autoplay& autoplay, InvariantChecker& checker,
                               const CheckedEncryptedStore& store,
                               const AutoplayRunOptions& options) {
    engine::World& world = console.world();
    autoplay.setEnabled(true);
    double played = 0;
    std::int64_t runs = 0;
    std::int64_t gamesOver = 0;
    std::int64_t rssAfterMinute = -1;
    bool started = false;
    bool overCounted = false;
    // Found once per frame, after it: nothing runs between the end of a frame and the menus'
    // clicks before the next one.
    const PlayerController* player = findPlayer(world);
    while (played < options.gameSeconds && checker.ok() && console.driver().open()) {
        if (goThroughMenus(world.ui(), player, options.restartAfterGameOver)) {
            overCounted = false;
        }
        console.runFrames(1);
        // A scene load at the end of the frame can replace the player, so the old pointer must not
        // be used past runFrames.
        player = findPlayer(world);
        if (player && player->beginGameTime >= 0) {
            if (!started) {
                started = true;
                ++runs;
            }
            played += world.time().deltaTime;
        } else if (started) {
            started = false; // a restart: the next start press begins the next run
        }
        // A dead player stays dead for many frames; the flag counts that once, until a restart
        // click clears it.
        if (player && !player->alive && !overCounted) {
            overCounted = true;
            ++gamesOver;
            if (!options.restartAfterGameOver) {
                break;
            }
        }
        // Sampled once, at the first frame that brings played to 60 s or more.
        if (rssAfterMinute < 0 && played >= firstMinute) {
            rssAfterMinute = residentKiB();
        }
    }
    nlohmann::json summary = dumpRun(world);
    const engine::Time& time = world.time();
    summary["runs"] = runs;
    summary["gamesOver"] = gamesOver;
    summary["playedSeconds"] = played;
    summary["frames"] = time.frameCount;
    summary["fixedSteps"] = time.fixedStepCount;
    summary["invariantChecks"] = checker.checks();
    summary["storeWrites"] = store.writes();
    summary["peakPoolCopies"] = checker.peakPoolCopies();
    // Null when no sample was taken, as after 45 played seconds, so that -1 is not read as a size.
    summary["rssAfterFirstMinuteKiB"] =
        rssAfterMinute < 0 ? nlohmann::json() : nlohmann::json(rssAfterMinute);
    summary["rssAtEndKiB"] = residentKiB();
    summary["peakRssKiB"] = peakResidentKiB();
    return summary;
}

} // namespace zelk
