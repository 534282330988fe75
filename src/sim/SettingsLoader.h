#pragma once
// Reads the deployment settings (Settings.h) from a TOML file and checks every value's form.
// Any fault throws SettingsError; its message names the file, the key (and line, when known)
// and what was expected, ready to print. Secret values are never echoed in a message.

#include "config/Settings.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SettingsLoader {
public:
    // Larger files are refused: settings are a few hundred bytes.
    static constexpr std::size_t MaxFileBytes = 1024 * 1024;

    static Settings load(const std::filesystem::path& file);
    // The bytes of a settings file: a regular file of at most MaxFileBytes. Anything else (a
    // folder, a FIFO, a device such as /dev/zero) throws SettingsError without waiting on it.
    static std::string readSettingsFile(const std::filesystem::path& file);
    // The same from text; `sourceName` stands for the file in messages, and relative paths in
    // the text are taken from its folder.
    static Settings parse(std::string_view text, const std::filesystem::path& sourceName);
    // Where a launch without --config looks for the settings file, in order: a build tree's
    // link to the source tree's config/ (<its folder>/config/, made by CMake), the system's
    // /etc/zelk-drift/, then those installed with the program (<its folder>/../share/zelk-drift/),
    // which the system's override. No path of the source tree is built into the program.
    static std::vector<std::filesystem::path>
    searchPath(const std::optional<std::filesystem::path>& programFolder);
    // The first of `candidates` that is a file; SettingsError naming every place looked at when
    // none is.
    static std::filesystem::path
    firstExisting(const std::vector<std::filesystem::path>& candidates);
    // firstExisting(searchPath(the running program's folder)).
    static std::filesystem::path defaultPath();
};

} // namespace zelk
