#pragma once
// The save database of one launch and the two preference stores on it. The encrypted store is
// initialised at once with the settings' password and salt, so the console can read and write
// it before the scene does (the game's own initialise later is then free).

#include "platform/stores/SaveDatabase.h"
#include "platform/stores/SodiumEncryptedStore.h"
#include "platform/stores/SqlitePlainStore.h"

#include <filesystem>

namespace engine {
class Log;
}

namespace zelk {

struct GameContext;
struct Settings;

class SaveStores {
public:
    // The folder must exist. Never throws for what is on disk: a damaged file is moved aside.
    SaveStores(const std::filesystem::path& folder, const Settings& settings, engine::Log& log);
    void attach(GameContext& context);
    platform::SaveDatabase& database() { return db_; }
    // Initialised; the online client keeps its identity here.
    EncryptedPreferenceStore& encrypted() { return secure_; }

private:
    platform::SaveDatabase db_;
    platform::SqlitePlainStore plain_;
    platform::SodiumEncryptedStore secure_;
};

} // namespace zelk
