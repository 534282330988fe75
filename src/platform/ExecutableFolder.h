#pragma once
// The folder of the running program, so an installed game finds the files installed beside it
// (../share/zelk-drift/) wherever its prefix is. Symbolic links are resolved: a link to the
// game in another folder still finds the game's own files.

#include <filesystem>
#include <optional>

namespace zelk::platform {

// Empty when the system does not say (no /proc, or a platform without a program file). The
// browser build's program under Node is its script; a page has none.
std::optional<std::filesystem::path> executableFolder();

} // namespace zelk::platform
