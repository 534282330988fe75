#include "sim/LaunchScene.h"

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

void LaunchScene::commitStartUpLater(engine::World& world, SaveStores& stores) {
    // The first frame runs the start steps, then drains the queue: the answers they asked for
    // (a sign-in's) run in that drain, and the commit waits for the next one, at the start of
    // the second frame.
    world.mainThread().post(
        [&world, &stores] { world.mainThread().post([&stores] { stores.finishStartUp(); }); });
}

} // namespace zelk
