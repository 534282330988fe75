#pragma once
// The console's own commands, by topic. The Console registers all of them when it is built.

namespace zelk {

class Console;

// frames, seconds, frame-length, press, release, click, tap, reload, app, log, quit, help
void addCoreCommands(Console& console);
// pref get, pref set, dump prefs
void addPreferenceCommands(Console& console);
// dump time, dump objects, dump hash
void addStateDumps(Console& console);

} // namespace zelk
