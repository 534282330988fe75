/*
 * Rolls at each enable whether the coin shows, a value up to 0.35 showing it. The player's entry
 * starts a routine that hides it after a wait, until a later enable rolls again.
 */
#include "game/pieces/CoinJibun.h"

#include "engine/World.h"
#include "game/pieces/PlatformTags.h"

namespace zelk {

void CoinJibun::enabled() {
    const bool show = world().random().value() <= 0.35f;
    if (jibunGO) {
        jibunGO->setActive(show);
    }
}

void CoinJibun::triggerEnter(engine::GameObject& other) {
    if (other.compareTag(tags::Player)) {
        startRoutine(DisappearCO());
    }
}

engine::Routine CoinJibun::DisappearCO() {
    co_await disappearingActWFS;
    if (jibunGO) {
        jibunGO->setActive(false);
    }
}

} // namespace zelk
