#include "game/scene/MenuScreens.h"

namespace zelk {

// The run's scene has no menus of its own yet.
void addMenuScreens(engine::World& /*world*/, GameContext& /*context*/, SceneRefs& /*refs*/) {}

} // namespace zelk
