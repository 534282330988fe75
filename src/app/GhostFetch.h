#pragma once
// `online ghost BOARD RANK`: races the run at RANK of the all-time board or of the day's, once
// the server's answer has come (`online wait`, then a frame). The run is checked and kept
// beside the saves (GhostDownloads); when the server cannot be reached, the one kept for that
// rank is raced instead. What happened is in the log.

#include "console/Console.h"

namespace zelk {

class GhostDownloads;
class GhostRun;
namespace online {
class OnlineGameServices;
}

void addGhostFetchCommands(console::Console& console, online::OnlineGameServices& client,
                           GhostDownloads& downloads, GhostRun& ghost);

} // namespace zelk
