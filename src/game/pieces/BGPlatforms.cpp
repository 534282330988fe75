/*
 * Finds the generator once at creation, then makes a fresh random choice at each enabling. A draw
 * above 0.1 hides both side cubes; otherwise, on a forward X heading, they are moved and then
 * shown.
 */
#include "game/pieces/BGPlatforms.h"

#include "engine/World.h"
#include "game/pieces/PlatformTags.h"
#include "game/track/PlatformManager.h"

namespace zelk {

void BGPlatforms::created() {
    if (!thePlatformManager) {
        if (engine::GameObject* found = world().findWithTag(tags::PlatformManager)) {
            thePlatformManager = found->behaviour<PlatformManager>();
        }
    }
}

void BGPlatforms::enabled() {
    engine::Random& random = world().random();
    if (random.value() > 0.1f) {
        for (engine::GameObject* side : SideZelks) {
            if (side) {
                side->setActive(false);
            }
        }
        return;
    }
    if (!thePlatformManager || !thePlatformManager->forwardXMode) {
        return; // the side cubes keep whatever state and place they had
    }
    tempoFloat1 = random.range(2, 4);
    tempoFloat2 = random.range(-10, -5);
    // These are world positions, not offsets from this platform, so the pair appears in the same
    // area wherever the platform lies. The two ranges overlap, and each cube gets its own draws.
    tempoVect1 = {tempoFloat1, -6, tempoFloat2};
    if (SideZelksXform[0]) {
        SideZelksXform[0]->setPosition(tempoVect1);
    }
    tempoFloat1 = random.range(3, 5);
    tempoFloat2 = random.range(-10, -7);
    tempoVect2 = {tempoFloat1, -6, tempoFloat2};
    if (SideZelksXform[1]) {
        SideZelksXform[1]->setPosition(tempoVect2);
    }
    for (engine::GameObject* side : SideZelks) {
        if (side) {
            side->setActive(true);
        }
    }
}

} // namespace zelk
