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

void LaunchScene::loadScene(engine::World& world, SaveStores& stores) {
    registerGameScene(world, context);
    world.loadScene(gameSceneName);
    // The first frame runs the start steps, then drains the queue: the answers they asked for
    // (a sign-in's) run in that drain, and the commit waits for the next one, at the start of
    // the second frame.
    world.mainThread().post([&world, &stores] {
        world.mainThread().post([&stores] { stores.finishStartUp(); });
    });
}

} // namespace zelk
