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
    // The first frame runs the start steps, then drains the queue: the start-up's writes are
    // committed there, before the first frame returns. Answers the start steps asked for (a
    // sign-in's) come after it in that drain and are kept one by one.
    world.mainThread().post([&stores] { stores.finishStartUp(); });
}

} // namespace zelk
