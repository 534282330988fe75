#include "app/LaunchScene.h"

#include "engine/World.h"
#include "game/scene/GameScene.h"

namespace zelk {

GameContext LaunchScene::withSettings(const Settings& settings, DailyRunState& daily) {
    GameContext context;
    context.settings = &settings;
    context.daily = &daily;
    return context;
}

void LaunchScene::loadScene(engine::World& world) {
    registerGameScene(world, context);
    world.loadScene(gameSceneName);
}

} // namespace zelk
