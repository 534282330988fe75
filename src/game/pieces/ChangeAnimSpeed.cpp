#include "game/pieces/ChangeAnimSpeed.h"

#include "engine/World.h"

namespace zelk {

void ChangeAnimSpeed::enabled() {
    randomSpeed = world().random().range(0.75f, 1.5f);
    if (jibunAnim) {
        jibunAnim->speed = randomSpeed;
    }
}

} // namespace zelk
