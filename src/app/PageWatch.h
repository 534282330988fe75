#pragma once
// The page opened with a shared run's link: the page has fetched the run from the server the
// link names and passes it as `--replay FILE`. The run is re-simulated first, as the server and
// --verify check it; one that does not give its own result, that the built-in player pressed
// in, or whose frames last more than an hour (the re-simulation would hold the page up) is
// refused and the page says why. A run that checks is played at the speed of
// play with REPLAY, the player's name and the score over it; the press after its end tells the
// page, which starts a normal game on the run's track (its seed). Only in the browser build.

#include <string>

namespace zelk {

struct AppIo;
struct AppOptions;
struct Settings;

// 0 once the playback runs; exit_code::badReplay when the run is refused (the page is told,
// with the reason); 1 when the canvas cannot be used.
int runPageWatch(const AppOptions& options, const Settings& settings, AppIo io);

// One line of JSON for the page's tests: {"state": "none|playing|ended", "label", "name",
// "score", "seed"}.
std::string pageWatchDump();

// At most 20 of the characters a display name may hold; anything else is dropped.
std::string shownDisplayName(const std::string& name);

} // namespace zelk
