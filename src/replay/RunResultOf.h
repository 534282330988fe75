#pragma once
// The result of the run in a world as it stands: the score, level and coins the game shows,
// and the game time since the start button.

#include "replay/Replay.h"

namespace engine {
class World;
}

namespace zelk {
class PlayerController;
class PlatformManager;
} // namespace zelk

namespace zelk::replay {

// Finished: the cube has died. Zero while the scene has no player.
RunResult runResultOf(engine::World& world, const PlayerController* player,
                      const PlatformManager* generator);
RunResult runResultOf(engine::World& world);

} // namespace zelk::replay
