#pragma once
// The console's replay commands, for a launch that records its runs.

namespace zelk::console {
class Console;
}
namespace zelk::replay {
class RunRecorder;
}

namespace zelk {

class GhostRun;

// `dump ghost`: whether the ghost is shown and where; the ghost follows the run before every
// frame.
void addGhostCommands(console::Console& console, GhostRun& ghost);

// `replay save FILE`: the last finished run of this launch, or the run so far.
void addReplayCommands(console::Console& console, const replay::RunRecorder& recorder);

} // namespace zelk
