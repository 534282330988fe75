#pragma once
// The run a launch plays when it has no script (`--headless`, `--autoplay`, `--seconds`, or
// the window's demo). With --autoplay it is the built-in player's checked run (AutoplayRun.h,
// --soak restarting it); without, the scene settles, the tutorial is closed if a fresh install
// shows it, start is pressed and S seconds pass with no input. Either prints one JSON summary.

#include <iosfwd>

namespace zelk::autoplay {
class Autoplay;
}
namespace zelk::console {
class Console;
}

namespace zelk {

class RunChecks;
class ScriptSource;
struct AppIo;
struct AppOptions;

inline constexpr double defaultRunSeconds = 60;

// What every launch does once its console is set up: run `script` if there is one (with the
// built-in player on from the first frame under --autoplay), otherwise the built-in run; then
// the run checks' verdict. Returns the exit code.
int runScriptOrBuiltInRun(console::Console& console, autoplay::Autoplay& autoplay,
                          RunChecks& checks, ScriptSource* script, const AppOptions& options,
                          AppIo io);

} // namespace zelk
