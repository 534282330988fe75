/*
 * Reads a run's result from the live player and platform manager, changing nothing. The short
 * overload finds both by tag and passes them to the long one, which accepts null for either: no
 * player gives a default result, no manager gives level 0.
 */
#include "replay/RunResultOf.h"

#include "engine/World.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"
#include "game/track/PlatformManager.h"

#include <cmath>

namespace zelk::replay {

RunResult runResultOf(engine::World& world, const PlayerController* player,
                      const PlatformManager* generator) {
    RunResult result;
    if (!player) {
        return result;
    }
    result.finished = !player->alive;
    result.score = engine::roundToInt(player->scoreVal);
    result.level = generator ? generator->currentLevel : 0;
    result.coins = player->coinsPickedUp;
    // A negative start time leaves gameMillis at its default. Otherwise seconds become rounded
    // milliseconds: started at 2.5 with the clock at 14.75 gives 12250.
    if (player->beginGameTime >= 0) {
        result.gameMillis = std::llround((world.time().time - player->beginGameTime) * 1000.0);
    }
    return result;
}

RunResult runResultOf(engine::World& world) {
    const engine::GameObject* p = world.findWithTag(tags::Player);
    const engine::GameObject* g = world.findWithTag(tags::PlatformManager);
    return runResultOf(world, p ? p->behaviour<PlayerController>() : nullptr,
                       g ? g->behaviour<PlatformManager>() : nullptr);
}

} // namespace zelk::replay
