#pragma once
// The console's own commands, by topic. The Console registers all of them when it is built.

#include <nlohmann/json_fwd.hpp>

namespace zelk::console {

class Console;

// frames, seconds, frame-length, press, release, click, tap, reload, app, log, screenshot,
// quit, help
void addCoreCommands(Console& console);
// pref get, pref set, dump prefs
void addPreferenceCommands(Console& console);
// dump time, dump objects, dump hash
void addStateDumps(Console& console);
// What `dump hash` prints: {"hash": total, "parts": {name: hash}} (the golden replays' check).
nlohmann::json stateHash(Console& console);
// dump player, generator, platforms, camera, run; trigger; the player and the generator in
// `dump hash`. Registered by whoever builds the console with the game scene.
void addRunCommands(Console& console);

} // namespace zelk::console
