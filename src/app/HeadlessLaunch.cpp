/*
 * Runs a launch without a window: it builds the world and stores, starts the scene on scripted
 * services, registers the console commands and hands over to the script or the built-in run. The
 * order matters, since the scene needs its services attached, the console needs the scene's
 * context, and the commands must exist before the script runs. With the online client built in, a
 * null `online` stands for a launch without a server, and the code below passes that null on or
 * tests for it.
 */
#include "app/App.h"
#include "app/BuiltInRun.h"
#include "app/CommandLine.h"
#include "app/GhostRun.h"
#include "app/LaunchParts.h"
#include "app/Launches.h"
#include "sim/LaunchScene.h"
#if ZELK_HAS_ONLINE
#include "app/BoardGhostChooser.h"
#include "app/GhostDownloads.h"
#include "app/GhostFetch.h"
#include "app/OnlineLaunch.h"
#endif
#include "app/ReplayCommands.h"
#include "autoplay/AutoplayCommands.h"
#include "builtinplayer/Autoplay.h"
#include "checks/InvariantFrameDriver.h"
#include "console/Console.h"
#include "console/ConsoleCommands.h"
#include "console/dumps/AroundDumps.h"
#include "engine/World.h"
#include "frontend/headless/HeadlessFrameDriver.h"
#include "game/daily/DailyRun.h"
#include "game/services/LocalClock.h"
#include "platform/scripted/ScriptedServices.h"

namespace zelk {

int runHeadless(const LaunchBasics& launch, AppIo io) {
    const AppOptions& options = launch.options;
    // The null audio device selects the world's own recording device.
    LaunchParts parts(launch.settings, launch.dataFolder, launch.seed, options.checksInvariants(),
                      nullptr, io.err);
    engine::World& world = parts.world;
    RunChecks& checks = parts.checks;
    services::ScriptedServices scripted(world);
#if ZELK_HAS_ONLINE
    // Headless runs go online only when asked (--online): the settings' server is the window's.
    std::unique_ptr<online::OnlineGameServices> online;
    if (options.online) {
        online = makeOnlineServices(world, parts.stores, launch, *options.online);
    }
    // Attaches the scripted services first and then, if there is a client, puts it in the
    // game-services slot over the scripted one.
    WithOnline<services::ScriptedServices> services{scripted, online.get()};
    // Board ghosts: from the server when there is one, else the copies kept.
    GhostDownloads downloads(launch.settings, parts.replays);
    BoardGhostChooser chooser(world, online.get(), downloads);
    LaunchScene& scene = parts.startScene(services, chooser);
#else
    services::ScriptedServices& services = scripted; // a build without the online client
    LaunchScene& scene = parts.startScene(services);
#endif

    headless::HeadlessFrameDriver headlessDriver(world);
    // Wraps the headless driver together with the invariant checker. The console is given this
    // outer driver, so the frames it asks for do not bypass the checker.
    checks::InvariantFrameDriver driver(headlessDriver, checks.checker);
    console::Console console(world, scene.context, driver, io.out);
#if ZELK_HAS_ONLINE
    if (online && scene.context.clock) {
        // Captures the clock, not today's seed: the day number is worked out at each call, so a
        // launch that lasts into the next day gets that day's seed.
        online->setDailySeedSource(
            [clock = scene.context.clock] { return dailySeed(dayNumber(clock->now())); });
    }
    dumps::addAroundCommands(console, scripted,
                             online ? onlineDump(*online) : console::Console::JsonSource{});
    if (online) {
        addOnlineCommands(console, *online);
    }
#else
    dumps::addAroundCommands(console, scripted, console::Console::JsonSource{});
#endif
    autoplay::Autoplay autoplay(world, &scene.recorder);
    console::addRunCommands(console);
    autoplay::addAutoplayCommands(console, autoplay);
    addReplayCommands(console, scene.recorder);
    // Headless the ghost is not drawn, but it runs as in the window (`dump ghost`).
    GhostRun ghost(launch.settings, &scene.daily, parts.replays.dailyPath(),
                   launch.ghost ? std::optional(*launch.ghost) : std::nullopt);
    addGhostCommands(console, ghost);
#if ZELK_HAS_ONLINE
    // The chooser was attached to the scene before the ghost existed, so it is told of the ghost
    // here, before any command can ask for a race.
    chooser.raceWith(ghost);
    addGhostFetchCommands(console, online.get(), chooser, scene.daily);
#endif

    // Runs to the end before returning, which keeps the locals that the commands refer to alive
    // for as long as commands can run.
    return runScriptOrBuiltInRun(console, autoplay, checks, launch.script, options, io);
}

} // namespace zelk
