/*
 * Sorts a replay's saved values into two in-memory stores and lends their addresses to the game
 * context, which must not outlive them.
 */
#include "sim/ReplayStores.h"

#include "game/scene/GameContext.h"

namespace zelk {

ReplayStores::ReplayStores(const replay::Replay& replay) {
    for (std::size_t k = 0; k < keys::All.size(); ++k) {
        // Skipped, so the key stays absent for the scene instead of reading as some default.
        if (!replay.saved[k].present) {
            continue;
        }
        const keys::KeyInfo& key = keys::All[k];
        auto& values = key.store == keys::Store::Plain ? plain_.values : secure_.values;
        values.insert_or_assign(std::string(key.name), replay.saved[k].value);
    }
}

void ReplayStores::attach(GameContext& context) {
    context.plainStore = &plain_;
    context.encryptedStore = &secure_;
}

} // namespace zelk
