#pragma once
// One "launch" of the save layer in a folder: the database and both stores, opened together and
// closed together (stores first), as the game holds them.

#include "engine/Log.h"
#include "platform/stores/SaveDatabase.h"
#include "platform/stores/SodiumEncryptedStore.h"
#include "platform/stores/SqlitePlainStore.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string_view>

namespace zelk::testing {

inline constexpr std::string_view TestPassword = "Testwordab";
inline constexpr std::string_view TestSalt = "salt12345678";
// Cheapest key derivation, for tests that open the store hundreds of times.
inline constexpr platform::KeyDerivationCost CheapCost{1, 8192};

struct Launch {
    explicit Launch(const std::filesystem::path& folder, platform::KeyDerivationCost cost = {},
                    bool initialise = true)
        : db(folder, log), plain(db), encrypted(db, cost) {
        if (initialise) {
            encrypted.Initialise(TestPassword, TestSalt);
        }
    }

    // Lines of the log that contain `part`.
    long linesWith(std::string_view part) const {
        return std::count_if(log.lines().begin(), log.lines().end(),
                             [&](const std::string& line) { return line.find(part) != line.npos; });
    }

    engine::Log log;
    platform::SaveDatabase db;
    platform::SqlitePlainStore plain;
    platform::SodiumEncryptedStore encrypted;
};

} // namespace zelk::testing
