/*
 * Picks the folder for the saves, makes its missing levels and returns its path, or throws
 * DataFolderError. prepareDataFolder prefers the explicit folder, falls back on defaultDataFolder,
 * and checks the result after createPrivateFolders has run. TemporaryDataFolder works apart from
 * these and ties a folder's life to an object.
 */
#include "platform/DataFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <system_error>

namespace zelk::platform {

namespace {
constexpr const char* AppFolder = "zelk-drift";

// Like create_directories, but every folder it makes is the user's alone (0700), as user data
// folders should be; folders that exist keep their modes.
void createPrivateFolders(const std::filesystem::path& folder, std::error_code& ec) {
    std::filesystem::path made;
    // The path grows one part at a time: for /a/b, made is /, then /a, then /a/b, so parents exist
    // before their children.
    for (const auto& part : folder) {
        made /= part;
        // Folders already there are passed over: the browser's file systems answer mkdir("/")
        // with EINVAL or ENOENT, not EEXIST.
        std::error_code there;
        if (std::filesystem::is_directory(made, there)) {
            continue;
        }
        // EEXIST is tolerated because another process may make the folder after the test above.
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            ec = std::error_code(errno, std::generic_category());
            return;
        }
    }
    ec.clear();
}
} // namespace

std::filesystem::path defaultDataFolder(const char* xdgDataHome, const char* home) {
    // An unset, empty or relative value falls through to HOME.
    if (xdgDataHome && *xdgDataHome && std::filesystem::path(xdgDataHome).is_absolute()) {
        return std::filesystem::path(xdgDataHome) / AppFolder;
    }
    if (home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / AppFolder;
    }
    throw DataFolderError("cannot find a data folder: neither XDG_DATA_HOME nor HOME is set; "
                          "pass --data-dir");
}

TemporaryDataFolder::TemporaryDataFolder() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) {
        throw DataFolderError("cannot find the temporary folder: " + ec.message());
    }
    // mkdtemp writes the chosen name over the six X, so it needs a writable string, and path_ is
    // taken from it afterwards.
    std::string pattern = (base / "zelk-drift-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw DataFolderError("cannot make a temporary data folder: " +
                              std::string(std::strerror(errno)));
    }
    path_ = pattern;
}

TemporaryDataFolder::~TemporaryDataFolder() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path
prepareDataFolder(const std::optional<std::filesystem::path>& explicitFolder) {
    const std::filesystem::path folder =
        explicitFolder ? *explicitFolder
                       : defaultDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    std::error_code ec;
    createPrivateFolders(folder, ec);
    if (ec) {
        throw DataFolderError("cannot create the data folder " + folder.string() + ": " +
                              ec.message());
    }
    // A plain file at this path passes creation through EEXIST, so the type is checked here.
    if (!std::filesystem::is_directory(folder, ec)) {
        throw DataFolderError("the data folder " + folder.string() + " is not a folder");
    }
    return folder;
}

} // namespace zelk::platform
