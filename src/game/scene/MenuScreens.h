#pragma once
// The screens around a run (tutorial, settings, pause and game-over menu, skin shop, reward
// button) are added to the game scene here, after the run's own objects exist.

namespace engine {
class World;
}

namespace zelk {

struct GameContext;
struct SceneRefs;

void addMenuScreens(engine::World& world, GameContext& context, SceneRefs& refs);

} // namespace zelk
