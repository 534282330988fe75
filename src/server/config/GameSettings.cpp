/*
 * Picks the game settings file to load, and turns a settings failure already being handled into a
 * line of text and an exit code.
 */
#include "server/config/GameSettings.h"

#include "config/ExitCodes.h"
#include "sim/SettingsLoader.h"

namespace zelk::server {

Settings loadGameSettings(const ServerSettings& settings) {
    const auto& file = settings.gameSettings;
    return SettingsLoader::load(file.empty() ? SettingsLoader::defaultPath() : file);
}

int reportSettingsError(std::ostream& err) {
    try {
        // With no exception being handled, a bare throw ends the program.
        throw;
    } catch (const ServerSettingsError& e) {
        err << "zelk-drift-server: " << e.what() << '\n';
    } catch (const SettingsError& e) {
        err << "zelk-drift-server: game settings: " << e.what() << '\n';
    }
    return exit_code::badInput;
}

} // namespace zelk::server
