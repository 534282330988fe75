/*
 * Decides by a random draw, at each enabling, whether the platform's cube appears and where. It
 * shows only for the two forward headings, offset sideways: along Z when the track runs along X,
 * and along X when it runs along Z. Otherwise it is hidden explicitly, because an earlier enabling
 * may have left it visible.
 */
#include "game/pieces/BGCubeManager.h"

#include "engine/World.h"
#include "game/pieces/BasicPlatformJibun.h"
#include "game/track/PlatformManager.h"

namespace zelk {

void BGCubeManager::enabled() {
    engine::Random& random = world().random();
    auto hide = [this] {
        if (cube) {
            cube->setActive(false);
        }
    };
    if (random.value() > 0.17f) {
        hide();
        return;
    }
    const PlatformManager* generator = theJibunBasic ? theJibunBasic->thePlatformManager : nullptr;
    if (generator && generator->forwardXMode) {
        const float z = random.range(7, 15);
        const float y = random.range(-0.4f, -0.2f);
        tempoVect = {0, y, z};
    } else if (generator && generator->forwardZMode) {
        const float x = random.range(7, 11);
        const float y = random.range(-0.4f, -0.2f);
        tempoVect = {x, y, 0};
    } else {
        hide();
        return;
    }
    if (cube) {
        cube->setActive(true);
    }
    if (cubeXform) {
        cubeXform->setLocalPosition(tempoVect);
    }
}

} // namespace zelk
