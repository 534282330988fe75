#include "app/App.h"
#include "app/BuiltInRun.h"
#include "app/CommandLine.h"
#include "app/Launches.h"
#include "app/RunChecks.h"
#include "app/SaveStores.h"
#include "engine/World.h"
#include "frontend/headless/autoplay/Autoplay.h"
#include "frontend/headless/checks/InvariantFrameDriver.h"
#include "frontend/headless/console/Console.h"
#include "frontend/headless/console/ConsoleCommands.h"
#include "frontend/headless/console/HeadlessFrameDriver.h"
#include "frontend/headless/dumps/AroundDumps.h"
#include "frontend/headless/services/ScriptedServices.h"
#include "game/scene/GameContext.h"
#include "game/scene/GameScene.h"

namespace zelk {

int runHeadless(const LaunchBasics& launch, AppIo io) {
    const AppOptions& options = launch.options;
    // Declared in the order they depend on each other; the world's objects never call the
    // stores while being destroyed, so the stores may go first.
    engine::World world(engine::WorldOptions{.seed = launch.seed});
    SaveStores stores(launch.dataFolder, launch.settings, world.log());
    services::ScriptedServices services(world);
    GameContext context;
    context.settings = &launch.settings;
    stores.attach(context);
    services.attach(context);
    RunChecks checks(world, context, options.checksInvariants());

    registerGameScene(world, context);
    world.loadScene(gameSceneName);

    console::HeadlessFrameDriver headlessDriver(world);
    checks::InvariantFrameDriver driver(headlessDriver, checks.checker);
    console::Console console(world, context, driver, io.out);
    dumps::addAroundCommands(console, services);
    autoplay::Autoplay autoplay(world);
    console::addRunCommands(console, autoplay);

    return runScriptOrBuiltInRun(console, autoplay, checks, launch.script, options, io);
}

} // namespace zelk
