// The settings file reader on arbitrary text: it either gives settings or throws SettingsError.
#include "sim/SettingsLoader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const zelk::Settings settings = zelk::SettingsLoader::parse(text, "fuzz.toml");
        // What is accepted has the checked forms.
        if (settings.storePassword.size() != 10 || settings.storeSalt.size() != 12 ||
            settings.adGameId.size() != 7 ||
            settings.gameServices.leaderboardHighScore.size() != 18) {
            __builtin_trap();
        }
    } catch (const zelk::SettingsError&) {
    }
    return 0;
}
