/*
 * Sets a platform's yaw from the generator's heading flags each time it is enabled. With no flag
 * matched the yaw is 0, which covers forward X; with no generator the rotation is left untouched.
 */
#include "game/pieces/AlignToHeading.h"

#include "engine/World.h"
#include "game/pieces/BasicPlatformJibun.h"
#include "game/track/PlatformManager.h"

namespace zelk {

void AlignToHeading::enabled() {
    const PlatformManager* generator = theJibunBasic ? theJibunBasic->thePlatformManager : nullptr;
    if (!generator) {
        return;
    }
    // A positive yaw turns +X towards -Z.
    float yaw = 0;
    if (generator->forwardZMode) {
        yaw = -90;
    } else if (generator->backwardXMode) {
        yaw = 180;
    } else if (generator->backwardZMode) {
        yaw = 90;
    }
    gameObject().setEulerAngles({0, yaw, 0});
}

} // namespace zelk
