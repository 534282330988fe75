#pragma once
// The one game scene: the cube, the death zone below it, the generator and its eleven pools,
// the camera, the start screen and the in-run screen, then the menu screens.

#include "game/scene/SceneTuning.h"

#include <string_view>

namespace engine {
class World;
}

namespace zelk {

struct GameContext;

inline constexpr std::string_view gameSceneName = "Game";

void buildGameScene(engine::World& world, GameContext& context, const SceneTuning& tuning);

// Registers the scene under gameSceneName; `context` must outlive the world's scene loads.
void registerGameScene(engine::World& world, GameContext& context, const SceneTuning& tuning = {});

} // namespace zelk
