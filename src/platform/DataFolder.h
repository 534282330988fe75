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

// A fresh, empty folder under the system's temporary folder, removed with everything in it
// when this goes. Throws DataFolderError when it cannot be made.
class TemporaryDataFolder {
public:
    TemporaryDataFolder();
    TemporaryDataFolder(const TemporaryDataFolder&) = delete;
    TemporaryDataFolder& operator=(const TemporaryDataFolder&) = delete;
    ~TemporaryDataFolder();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Resolves the folder (from the environment when no explicit one is given) and makes it.
// Throws DataFolderError, naming the folder and the reason, when it cannot be made.
std::filesystem::path prepareDataFolder(const std::optional<std::filesystem::path>& explicitFolder);

} // namespace zelk::platform
