#include "autoplay/AutoplayRun.h"

#include "autoplay/ProcessMemory.h"
#include "builtinplayer/Autoplay.h"
#include "checks/InvariantChecker.h"
#include "checks/InvariantStores.h"
#include "console/Console.h"
#include "console/dumps/RunDumps.h"
#include "engine/World.h"
#include "frontend/FrameDriver.h"
#include "game/run/FindPlayer.h"
#include "game/run/PlayerController.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::autoplay {

namespace {

constexpr double firstMinute = 60;
// Real seconds in a row the run may go without being played: the menus between runs take
// about one (the start waits a second, a game over opens the restart menu at once).
constexpr double stuckAfter = 10;

// Why a button of `action` cannot be clicked, as ": ACTION is ...".
std::string whyNotClickable(const engine::UiSystem& ui, std::string_view action) {
    // A copy: hitTest rebuilds the draw list.
    const std::vector<engine::UiElement*> shown = ui.drawList();
    for (const engine::UiElement* element : shown) {
        if (element->kind != engine::UiKind::Button || element->action != action) {
            continue;
        }
        if (!element->interactable) {
            return ": " + std::string(action) + " is not interactable";
        }
        const engine::UiRect r = element->absoluteRect();
        const engine::UiElement* top = ui.hitTest(r.x + r.w / 2, r.y + r.h / 2);
        if (!top) {
            return ": " + std::string(action) + " takes no clicks at its centre";
        }
        // The element on top, and the window it belongs to (the outermost object under its
        // canvas).
        const engine::GameObject* window = &top->gameObject();
        while (window->parent() && window->parent()->parent()) {
            window = window->parent();
        }
        std::string cover = top->gameObject().name();
        if (window != &top->gameObject()) {
            cover += " of " + window->name();
        }
        return ": " + std::string(action) + " is covered by " + cover;
    }
    return ": " + std::string(action) + " is not shown";
}

[[noreturn]] void stuck(engine::World& world, const PlayerController* player) {
    std::string what = "the built-in run was not played for " + std::to_string(int(stuckAfter)) +
                       " s (frame " + std::to_string(world.time().frameCount) + "): ";
    if (!player) {
        what += "the scene has no cube";
    } else if (!player->alive) {
        what += "the cube is out and RestartGame cannot be clicked" +
                whyNotClickable(world.ui(), "RestartGame");
    } else {
        what += "the run has not begun and neither CloseTut nor BeginGame can be clicked" +
                whyNotClickable(world.ui(), "BeginGame");
    }
    throw AutoplayRunError(what);
}

// What the run loop counts, for the summary.
struct RunTally {
    double played = 0; // seconds of game time
    std::int64_t runs = 0;
    std::int64_t gamesOver = 0;
    std::int64_t residentAfterMinute = -1; // KiB; -1 until a minute is played
};

nlohmann::json summarise(engine::World& world, const RunTally& tally,
                         const checks::InvariantChecker& checker,
                         const checks::CheckedEncryptedStore& store) {
    nlohmann::json summary = dumps::dumpRun(world);
    const engine::Time& time = world.time();
    summary["runs"] = tally.runs;
    summary["gamesOver"] = tally.gamesOver;
    summary["playedSeconds"] = tally.played;
    summary["frames"] = time.frameCount;
    summary["fixedSteps"] = time.fixedStepCount;
    summary["invariantChecks"] = checker.checks();
    summary["storeWrites"] = store.writes();
    summary["peakPoolCopies"] = checker.peakPoolCopies();
    // Apart from the game's fields, which the same seed repeats byte for byte.
    summary["process"] = {
        {"rssAfterFirstMinuteKiB", tally.residentAfterMinute < 0
                                       ? nlohmann::json()
                                       : nlohmann::json(tally.residentAfterMinute)},
        {"rssAtEndKiB", residentKiB()},
        {"peakRssKiB", peakResidentKiB()}};
    return summary;
}

} // namespace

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

nlohmann::json playAutoplayRun(console::Console& console, Autoplay& autoplay,
                               checks::InvariantChecker& checker,
                               const checks::CheckedEncryptedStore& store,
                               const AutoplayRunOptions& options) {
    engine::World& world = console.world();
    autoplay.setEnabled(true);
    RunTally tally;
    bool started = false;
    bool overCounted = false;
    // Found once per frame, after it: nothing runs between the end of a frame and the menus'
    // clicks before the next one.
    const PlayerController* player = findPlayer(world);
    double lastPlayed = world.time().unscaledTime;
    while (tally.played < options.gameSeconds && checker.ok() && console.driver().open()) {
        if (goThroughMenus(world.ui(), player, options.restartAfterGameOver)) {
            overCounted = false;
        }
        console.runFrames(1);
        player = findPlayer(world);
        if (player && player->beginGameTime >= 0) {
            if (!started) {
                started = true;
                ++tally.runs;
            }
            tally.played += world.time().deltaTime;
        } else if (started) {
            started = false; // a restart: the next start press begins the next run
        }
        if (player && !player->alive && !overCounted) {
            overCounted = true;
            ++tally.gamesOver;
            if (!options.restartAfterGameOver) {
                break;
            }
        }
        if (player && player->alive && player->beginGameTime >= 0) {
            lastPlayed = world.time().unscaledTime;
        } else if (world.time().unscaledTime - lastPlayed >= stuckAfter) {
            stuck(world, player);
        }
        if (tally.residentAfterMinute < 0 && tally.played >= firstMinute) {
            tally.residentAfterMinute = residentKiB();
        }
    }
    return summarise(world, tally, checker, store);
}

} // namespace zelk::autoplay
