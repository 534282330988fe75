#pragma once
// The console's view of everything around the run: the UI by the names of the fields that
// refer to it, the level manager, and the scripted outside services; and the commands that
// drive those services, the local clock and multi-touch input.
//
//   dump ui | levelmanager | services | ads | notifications | links
//   services signin ok|fail      services signout
//   ads ready on|off             ads result finished|skipped|failed
//   clock set YYYY-MM-DDTHH:MM:SS
//   touches N X Y DX DY ...      (the touches of the next frame, N of them)

#include "console/Console.h"

namespace zelk::services {
struct ScriptedServices;
}

namespace zelk::dumps {

// The commands keep a reference to `services`, which must outlive the console. When the game's
// services are a leaderboard server's, `online` gives what its client knows, and `dump services`
// shows it under "online".
void addAroundCommands(console::Console& console, services::ScriptedServices& services,
                       console::Console::JsonSource online = {});

} // namespace zelk::dumps
