#include "app/App.h"
#include "app/BuiltInRun.h"
#include "app/CommandLine.h"
#include "app/LaunchScene.h"
#include "app/Launches.h"
#include "app/SaveStores.h"
#include "engine/World.h"
#include "frontend/headless/autoplay/Autoplay.h"
#include "frontend/headless/checks/InvariantFrameDriver.h"
#include "frontend/headless/console/Console.h"
#include "frontend/headless/console/ConsoleCommands.h"
#include "frontend/headless/console/HeadlessFrameDriver.h"
#include "frontend/headless/dumps/AroundDumps.h"
#include "frontend/headless/services/ScriptedServices.h"

namespace zelk {

int runHeadless(const LaunchBasics& launch, AppIo io) {
    const AppOptions& options = launch.options;
    // Declared in the order they depend on each other; the world's objects never call the
    // stores while being destroyed, so the stores may go first.
    engine::World world(engine::WorldOptions{.seed = launch.seed});
    SaveStores stores(launch.dataFolder, launch.settings, world.log());
    services::ScriptedServices services(world);
    LaunchScene scene(world, launch.settings, stores, services, options.checksInvariants());

    console::HeadlessFrameDriver headlessDriver(world);
    checks::InvariantFrameDriver driver(headlessDriver, scene.checks.checker);
    console::Console console(world, scene.context, driver, io.out);
    dumps::addAroundCommands(console, services);
    autoplay::Autoplay autoplay(world);
    console::addRunCommands(console, autoplay);

    return runScriptOrBuiltInRun(console, autoplay, scene.checks, launch.script, options, io);
}

} // namespace zelk
