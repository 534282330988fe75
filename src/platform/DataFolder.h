#pragma once
// Where the game keeps its saves: an explicit folder (--data-dir), else
// $XDG_DATA_HOME/zelk-drift, else $HOME/.local/share/zelk-drift. The folder is made if missing.

#include <filesystem>
#include <optional>
#include <stdexcept>

namespace zelk::platform {

class DataFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The folder from the given environment values (either may be null). A relative XDG_DATA_HOME
// is ignored, as the XDG rules say. Throws DataFolderError when neither gives a folder.
std::filesystem::path defaultDataFolder(const char* xdgDataHome, const char* home);

// Resolves the folder (from the environment when no explicit one is given) and makes it.
// Throws DataFolderError, naming the folder and the reason, when it cannot be made.
std::filesystem::path prepareDataFolder(const std::optional<std::filesystem::path>& explicitFolder);

} // namespace zelk::platform
