/*
 * Plays one launch through a console that is already set up and turns the outcome into an exit
 * code. A script, when there is one, is run from its stream; otherwise the built-in run is played,
 * by the built-in player or as a few console steps with no input. Whichever path was taken, its
 * code goes through the run checks last, and what they return is the launch's code.
 */
#include "app/BuiltInRun.h"

#include "app/App.h"
#include "app/CommandLine.h"
#include "app/ScriptSource.h"
#include "autoplay/AutoplayRun.h"
#include "builtinplayer/Autoplay.h"
#include "checks/RunChecks.h"
#include "compat/FloatText.h"
#include "config/ExitCodes.h"
#include "console/Console.h"
#include "engine/World.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace zelk {

using autoplay::Autoplay;
using console::Console;

namespace {

// Any code but success becomes the plain failure code, 1: these steps are written here, so a step
// that fails is not a bad script of the user's.
int runSteps(Console& console, const std::string& steps, std::ostream& err) {
    std::istringstream script(steps);
    return console.run(script, "built-in run", err) == exit_code::success ? exit_code::success
                                                                          : exit_code::failure;
}

// The same menus a player goes through, as console steps.
int playWithoutInput(Console& console, double seconds, std::ostream& err) {
    // The generator lays the start row half a second after the scene loads.
    if (const int code = runSteps(console, "frames 60\n", err)) {
        return code;
    }
    // Asked only after the 60 frames above, since the scene must have loaded before the button can
    // be found.
    if (console.world().ui().findShownButton("CloseTut")) {
        if (const int code = runSteps(console, "click CloseTut\nframes 1\n", err)) {
            return code;
        }
    }
    char text[32];
    // The text is not null-terminated, so the string below is built from the range up to `end`.
    char* const end = compat::writeShortest(text, text + sizeof text, seconds);
    return runSteps(console, "click BeginGame\nseconds " + std::string(text, end) + "\ndump run\n",
                    err);
}

// 0, or 1 when a step could not be done (nothing in the run came from the user).
int playBuiltInRun(Console& console, Autoplay& autoplay, RunChecks& checks,
                   const AppOptions& options, std::ostream& err) {
    const double seconds = options.seconds.value_or(defaultRunSeconds);
    if (!options.autoplay) {
        return playWithoutInput(console, seconds, err);
    }
    const autoplay::AutoplayRunOptions run{.gameSeconds = seconds,
                                           .restartAfterGameOver = options.soak};
    console.print(
        autoplay::playAutoplayRun(console, autoplay, checks.checker, checks.checkedStore, run));
    // Success here only means the run was played and its summary printed; the checks' verdict is
    // added by the caller.
    return exit_code::success;
}

} // namespace

int runScriptOrBuiltInRun(Console& console, Autoplay& autoplay, RunChecks& checks,
                          ScriptSource* script, const AppOptions& options, AppIo io) {
    int code = 0;
    if (script) {
        // Set before the script starts, so the player is on or off from its first frame.
        autoplay.setEnabled(options.autoplay);
        code = console.run(script->stream(), script->name(), io.err);
    } else {
        code = playBuiltInRun(console, autoplay, checks, options, io.err);
    }
    return checks.finish(code, io.err);
}

} // namespace zelk
