#pragma once
// The built-in autoplay run: the built-in player plays from the start button for a number of
// seconds of game time, going through the menus as a player would (closing the tutorial,
// pressing start). A single run ends at the game over; a soak restarts after every game over
// until the time is played. Invariants are checked after every fixed step; the run stops at
// the first violation.
//
// The summary is the run summary of the last run (`dump run`) plus: runs, gamesOver,
// playedSeconds, frames, fixedSteps, invariantChecks, storeWrites, peakPoolCopies (the most
// copies each pool made in any run), rssAfterFirstMinuteKiB, rssAtEndKiB, peakRssKiB.

#include <nlohmann/json.hpp>

namespace zelk {

class Autoplay;
class CheckedEncryptedStore;
class Console;
class InvariantChecker;

struct AutoplayRunOptions {
    double gameSeconds = 60;
    bool restartAfterGameOver = false;
};

nlohmann::json playAutoplayRun(Console& console, Autoplay& autoplay, InvariantChecker& checker,
                               const CheckedEncryptedStore& store,
                               const AutoplayRunOptions& options);

} // namespace zelk
