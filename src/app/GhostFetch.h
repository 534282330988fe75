#pragma once
// The console's board ghosts (BoardGhostChooser): `online ghost BOARD RANK` races the run at
// RANK of the all-time board or of the day's wherever its track is played; `ghost race RANK`
// races the all-time board's run at RANK on its own track, as its RACE button does;
// `ghost wait` waits for the checks of what was fetched (after `online wait` and a frame; the
// next frame takes their answers); `dump boardghost` shows the chooser's state. What happened
// is in the log. The start screen's chooser is its button (`click GhostChoose`).

#include "console/Console.h"

namespace zelk {

class BoardGhostChooser;
struct DailyRunState;
namespace online {
class OnlineGameServices;
}

void addGhostFetchCommands(console::Console& console, online::OnlineGameServices* client,
                           BoardGhostChooser& chooser, const DailyRunState& daily);

} // namespace zelk
