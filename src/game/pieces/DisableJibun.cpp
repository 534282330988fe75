/*
 * Each enable starts a routine that waits for disablingTimerWFS and then switches jibunGO off, if
 * set.
 */
#include "game/pieces/DisableJibun.h"

#include "engine/World.h"

namespace zelk {

void DisableJibun::enabled() {
    startRoutine(DisableJibunCO());
}

engine::Routine DisableJibun::DisableJibunCO() {
    co_await disablingTimerWFS;
    if (jibunGO) {
        jibunGO->setActive(false);
    }
}

} // namespace zelk
