#include "app/SaveStores.h"

#include "config/Settings.h"
#include "game/scene/GameContext.h"

namespace zelk {

SaveStores::SaveStores(const std::filesystem::path& folder, const Settings& settings,
                       engine::Log& log)
    : db_(folder, log), plain_(db_), secure_(db_) {
    secure_.Initialise(settings.storePassword, settings.storeSalt);
}

void SaveStores::attach(GameContext& context) {
    context.plainStore = &plain_;
    context.encryptedStore = &secure_;
}

} // namespace zelk
