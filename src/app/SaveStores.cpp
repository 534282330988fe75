/*
 * Opens the save database with both preference stores on it, and keeps the writes of start-up in
 * one transaction until finishStartUp or the destructor commits it.
 */
#include "app/SaveStores.h"

#include "config/Settings.h"
#include "game/scene/GameContext.h"

#include <utility>

namespace zelk {

SaveStores::SaveStores(const std::filesystem::path& folder, const Settings& settings,
                       engine::Log& log)
    : db_(folder, log), plain_(db_), secure_(db_) {
    secure_.Initialise(settings.storePassword, settings.storeSalt);
    startingUp_ = db_.beginTransaction();
}

SaveStores::~SaveStores() {
    finishStartUp();
}

void SaveStores::finishStartUp() {
    // The flag is cleared before the commit, so a second call does nothing.
    if (std::exchange(startingUp_, false)) {
        db_.commitTransaction();
    }
}

void SaveStores::attach(GameContext& context) {
    context.plainStore = &plain_;
    context.encryptedStore = &secure_;
}

} // namespace zelk
