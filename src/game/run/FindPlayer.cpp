/*
 * Searches the world afresh on every call, and also gives null when the tagged object has no
 * PlayerController.
 */
#include "game/run/FindPlayer.h"

#include "engine/World.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"

namespace zelk {

PlayerController* findPlayer(engine::World& world) {
    engine::GameObject* cube = world.findWithTag(tags::Player);
    return cube ? cube->behaviour<PlayerController>() : nullptr;
}

} // namespace zelk
