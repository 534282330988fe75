#pragma once
// The game's settings the server re-simulates with, and how a failure to load them or the
// server's own settings is told; reads no database.

#include "config/Settings.h"
#include "server/config/ServerSettings.h"

#include <ostream>

namespace zelk::server {

// The game settings file that the server's settings name, else the game's default one. Throws
// SettingsError.
Settings loadGameSettings(const ServerSettings& settings);

// Called from a catch block: says on err which settings could not be loaded and why, and gives
// the exit code for bad input. Rethrows what is neither a server nor a game settings error.
int reportSettingsError(std::ostream& err);

} // namespace zelk::server
