/*
 * Opens the save database, stacks both preference stores and their in-memory copies on it, and
 * hands the game pointers to the copies. Construction leaves a transaction open that finishStartUp
 * commits; later writes are grouped by pairing beginGroup with endGroup. Since attach passes raw
 * pointers, this object must outlive their use by the context.
 */
#include "platform/stores/SaveStores.h"

#include "config/Settings.h"
#include "engine/Log.h"
#include "game/scene/GameContext.h"

#include <ostream>
#include <utility>

namespace zelk {

SaveStores::SaveStores(const std::filesystem::path& folder, const Settings& settings,
                       engine::Log& log)
    : firstLine_(log.lines().size()), db_(folder, log),
      openingNotes_(log.lines().begin() + static_cast<std::ptrdiff_t>(firstLine_),
                    log.lines().end()),
      plain_(db_), secure_(db_), plainCopy_(plain_, db_), secureCopy_(secure_, db_) {
    secure_.Initialise(settings.storePassword, settings.storeSalt);
    startingUp_ = db_.beginTransaction();
}

void SaveStores::printOpeningNotes(std::ostream& err) {
    db_.reportTo(&err);
    for (const std::string& note : openingNotes_) {
        err << "zelk-drift: " << note << '\n';
    }
}

SaveStores::~SaveStores() {
    finishStartUp();
}

void SaveStores::finishStartUp() {
    // The flag is cleared as it is read, so a second call, such as the destructor's after keepNow,
    // commits nothing.
    if (std::exchange(startingUp_, false)) {
        db_.commitTransaction();
    }
}

void SaveStores::beginGroup() {
    db_.beginTransaction();
}

void SaveStores::endGroup() {
    if (db_.commitTransaction()) {
        // Saving works: what the game holds from when it did not is kept now.
        db_.saveHeldWrites();
    }
}

void SaveStores::attach(GameContext& context) {
    context.plainStore = &plainCopy_;
    context.encryptedStore = &secureCopy_;
    context.saveGroups = this;
    context.saveStatus = this;
}

} // namespace zelk
