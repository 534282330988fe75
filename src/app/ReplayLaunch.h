#pragma once
// Launches that re-simulate a replay: `--replay FILE` headless (the run summary and the state
// hash), `--verify FILE` (one JSON line with what the re-simulation found). Neither opens the
// player's saves: the run reads the values its replay recorded.

#include "app/App.h"

namespace zelk {

struct AppOptions;
struct Settings;

int runReplayHeadless(const AppOptions& options, const Settings& settings, AppIo io);

} // namespace zelk
