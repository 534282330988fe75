/*
 * Rolls at each enable whether the pickup shows, and on the player's entry starts a routine that
 * swaps it for the burst object after a short wait.
 */
#include "game/pieces/DisableTriggerJibun.h"

#include "engine/World.h"
#include "game/pieces/PlatformTags.h"

namespace zelk {

void DisableTriggerJibun::enabled() {
    const bool show = world().random().value() <= 0.75f;
    if (jibunGO) {
        jibunGO->setActive(show);
    }
    // ActivateCO leaves the burst switched on, so each new life has to start by switching it off.
    if (ActivationPS) {
        ActivationPS->setActive(false);
    }
}

void DisableTriggerJibun::triggerEnter(engine::GameObject& other) {
    if (other.compareTag(tags::Player)) {
        startRoutine(ActivateCO());
    }
}

engine::Routine DisableTriggerJibun::ActivateCO() {
    co_await DisablingWFS;
    if (ActivationPS) {
        ActivationPS->setActive(true);
    }
    if (jibunGO) {
        jibunGO->setActive(false);
    }
}

} // namespace zelk
