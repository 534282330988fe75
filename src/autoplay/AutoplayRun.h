#pragma once
// The built-in autoplay run: the built-in player plays from the start button for a number of
// seconds of game time, going through the menus as a player would (closing the tutorial,
// pressing start). A single run ends at the game over; a soak restarts after every game over
// until the time is played. Invariants are checked after every fixed step; the run stops at
// the first violation. A run that is not being played for 10 s of frame time in a row (no
// cube, or the menus it needs cannot be clicked: a window left open over the start button)
// stops with AutoplayRunError, which names what blocks it.
//
// The summary is the run summary of the last run (`dump run`) plus: runs, gamesOver,
// playedSeconds, frames, fixedSteps, invariantChecks, storeWrites, peakPoolCopies (the most
// copies each pool made in any run); and apart from these, which the same seed repeats byte for
// byte, the process's memory under `process`: rssAfterFirstMinuteKiB, rssAtEndKiB, peakRssKiB.

#include <nlohmann/json_fwd.hpp>
#include <stdexcept>

namespace engine {
class UiSystem;
}

namespace zelk {
class PlayerController;
}
namespace zelk::checks {
class CheckedEncryptedStore;
class InvariantChecker;
} // namespace zelk::checks
namespace zelk::console {
class Console;
}

namespace zelk::autoplay {

class Autoplay;

class AutoplayRunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AutoplayRunOptions {
    double gameSeconds = 60;
    bool restartAfterGameOver = false;
};

// The menus between runs, clicked as a player would, one click at most (it takes effect in the
// next frame): the tutorial's close or the start button while the run has not begun, and with
// `restart` the restart button after a game over. True when that restart was clicked: the
// scene reloads in the next frame, and `player` with it.
bool goThroughMenus(engine::UiSystem& ui, const PlayerController* player, bool restart);

nlohmann::json playAutoplayRun(console::Console& console, Autoplay& autoplay,
                               checks::InvariantChecker& checker,
                               const checks::CheckedEncryptedStore& store,
                               const AutoplayRunOptions& options);

} // namespace zelk::autoplay
