#pragma once
// Reads the deployment settings (Settings.h) from a TOML file and checks every value's form.
// Any fault throws SettingsError; its message names the file, the key (and line, when known)
// and what was expected, ready to print. Secret values are never echoed in a message.

#include "config/Settings.h"

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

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
    // The settings file used when none is given: the source tree's config/zelk-drift.toml when
    // it exists, else /etc/zelk-drift/zelk-drift.toml.
    static std::filesystem::path defaultPath();
};

} // namespace zelk
