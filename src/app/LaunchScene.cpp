/*
 * Prepares the context with settings and stores, then loads the game scene.
 */
#include "app/LaunchScene.h"

#include "engine/World.h"
#include "game/scene/GameScene.h"

namespace zelk {

GameContext LaunchScene::contextWithStores(const Settings& settings, SaveStores& stores) {
    GameContext context;
    context.settings = &settings;
    stores.attach(context);
    return context;
}

void LaunchScene::loadScene(engine::World& world) {
    // Registered first, so the name is known when the load asks for it.
    registerGameScene(world, context);
    world.loadScene(gameSceneName);
}

} // namespace zelk
