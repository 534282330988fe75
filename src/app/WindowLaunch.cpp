#include "app/App.h"
#include "app/LaunchParts.h"
#include "app/Launches.h"
#include "config/ExitCodes.h"

#ifdef ZELK_HAS_WINDOW

#include "app/BoardGhostChooser.h"
#include "app/BrowserLaunch.h"
#include "app/BuiltInRun.h"
#include "app/CommandLine.h"
#include "app/GhostDownloads.h"
#include "app/GhostFetch.h"
#include "app/GhostRun.h"
#include "app/LaunchWorker.h"
#include "app/OnlineLaunch.h"
#include "app/PageWatch.h"
#include "app/ReplayCommands.h"
#include "autoplay/AutoplayCommands.h"
#include "builtinplayer/Autoplay.h"
#include "checks/InvariantFrameDriver.h"
#include "config/Settings.h"
#include "console/Console.h"
#include "console/ConsoleCommands.h"
#include "engine/World.h"
#include "frontend/sdl/FramePacer.h"
#include "frontend/sdl/GameWindow.h"
#include "frontend/sdl/WindowApp.h"
#include "frontend/sdl/system/SdlDesktopHooks.h"
#include "game/daily/DailyRun.h"
#include "game/menus/RunShare.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"
#include "game/services/LocalClock.h"
#include "platform/scripted/ScriptedServices.h"
#include "platform/services/DesktopServices.h"
#include "platform/stores/ReplayFiles.h"
#include "replay/ReplayFormat.h"
#include "replay/ReplayPlayer.h"
#include "sim/LaunchScene.h"
#include "sim/ReplayWorld.h"

#include <future>
#include <optional>
#include <ostream>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace zelk {

namespace {

// The built-in run in a window goes at the speed of play: each frame waits for its turn.
class PacedFrameDriver : public FrameDriver {
public:
    explicit PacedFrameDriver(FrameDriver& inner) : inner_(inner), pacer_(clock_) {}
    // The delta passed on is the caller's and not a time measured here, so pacing changes how long
    // the run takes to watch, not the step the inner driver is given.
    void runFrame(float realDeltaTime) override {
        pacer_.beginFrame();
        inner_.runFrame(realDeltaTime);
        pacer_.endFrame(window::FramePacer::defaultFrameRate, false);
    }
    bool open() const override { return inner_.open(); }
    bool screenshot(const std::string& path, std::string& error) override {
        return inner_.screenshot(path, error);
    }

private:
    FrameDriver& inner_;
    // Must stay declared above pacer_: members are initialised in declaration order, and the pacer
    // is constructed from this clock.
    window::SdlPacerClock clock_;
    window::FramePacer pacer_;
};

// The game's side of a windowed launch: the saves, the world and its scene on the desktop's
// services (and the leaderboard server's, when one is set), the board ghosts and the ghost.
struct WindowedGame {
    WindowedGame(const LaunchBasics& launch, engine::AudioDevice* audio, std::ostream& err)
        : parts(launch.settings, launch.dataFolder, launch.seed, launch.options.checksInvariants(),
                audio, err),
          desktop(parts.world, parts.stores.database(), launch.settings, clipboard, launcher,
                  launch.options.offline),
          downloads(launch.settings, parts.replays), online(makeOnline(launch)),
          chooser(parts.world, online.get(), downloads), services{desktop, online.get()},
          scene(parts.startScene(services, chooser)),
          ghost(launch.settings, &scene.daily, parts.replays.dailyPath(),
                launch.ghost ? std::optional(*launch.ghost) : std::nullopt) {
        if (online && scene.context.clock) {
            online->setDailySeedSource(
                [clock = scene.context.clock] { return dailySeed(dayNumber(clock->now())); });
        }
        chooser.raceWith(ghost);
    }
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    LaunchParts parts;
    window::SdlClipboard clipboard;
    window::SdlUrlLauncher launcher;
    platform::DesktopServices desktop;
    // Board ghosts: from the server when there is one, else the copies kept.
    GhostDownloads downloads;
    std::unique_ptr<online::OnlineGameServices> online;
    BoardGhostChooser chooser;
    WithOnline<platform::DesktopServices> services;
    LaunchScene& scene;
    GhostRun ghost;

private:
    // With a leaderboard server set, its boards are shown in the local profile's panel, the
    // all-time board's runs with a RACE button.
    std::unique_ptr<online::OnlineGameServices> makeOnline(const LaunchBasics& launch) {
        const auto server = onlineServerOf(launch);
        if (!server) {
            return nullptr;
        }
        const auto present = [this, &launch](std::string title,
                                             std::vector<online::ScreenLine> lines,
                                             std::optional<SharedRun> shareable) {
            std::function<void()> share;
            if (auto intent =
                    shareable ? runShareIntent(launch.settings, *shareable) : std::nullopt) {
                share = [this, intent = *intent] { desktop.share.startShare(intent); };
            }
            std::vector<platform::LocalGameServices::ScreenRow> rows;
            for (online::ScreenLine& line : lines) {
                const int rank = static_cast<int>(line.allTimeRank);
                rows.push_back({std::move(line.text), rank > 0 ? "RACE" : "",
                                [this, rank] { chooser.raceAllTime(rank); }});
            }
            desktop.gameServices.showScreen(std::move(title), std::move(rows), std::move(share));
        };
        return makeOnlineServices(parts.world, parts.stores, launch, *server, present);
    }
};

} // namespace

bool windowAvailable() {
#ifdef __EMSCRIPTEN__
    // The browser build is one program for the page and for Node: only a page has a window.
    return emscripten_run_script_int("typeof window === 'object' ? 1 : 0") != 0;
#else
    return true;
#endif
}

int runWindowed(const LaunchBasics& launch, AppIo io) {
#ifdef __EMSCRIPTEN__
    return runInBrowser(launch, io); // the page plays; a script runs under Node instead
#endif
    const AppOptions& options = launch.options;
    std::string warning;
    // The process ends when the launch does: closing leaves SDL's subsystems to its end
    // instead of waiting for their threads (SdlOnClose.h).
    const auto onClose = window::SdlOnClose::LeaveToProcessEnd;
    const auto audio =
        window::openWindowAudio(warning, onClose); // before the world: sources bind it
    if (!warning.empty()) {
        io.err << "zelk-drift: " << warning << '\n';
    }
    window::WindowOptions windowOptions;
    windowOptions.fontPath = launch.settings.fontPath;
    windowOptions.audio = audio.get();
    windowOptions.onClose = onClose;
    // Played by hand, the window comes back as it was left; scripted and watched runs always
    // open at the default size, so their pictures do not depend on the last launch.
    const bool byHand = !options.script && !options.autoplay && !options.seconds;

    // The window's surface is SDL's and opens on this thread; the game's side (saves, key
    // derivation, scene) and the UI's pictures are made on a worker meanwhile. Nothing the
    // world does depends on which thread built it: the same seed and script give the same run.
    std::optional<WindowedGame> game;
    std::unique_ptr<window::UiArt> art;
    std::string artError;
    std::promise<void> built;
    std::future<void> gameBuilt = built.get_future();
    std::optional<window::WindowPlacement> kept;
    LaunchWorker worker([&] {
        try {
            game.emplace(launch, audio.get(), io.err);
            if (byHand) {
                kept = window::loadWindowPlacement(*game->scene.context.plainStore);
            }
        } catch (...) {
            built.set_exception(std::current_exception());
            return;
        }
        built.set_value();
        art = window::makeUiArt(windowOptions, artError);
        if (art) {
            // The start screen's text, at the size the window most likely opens at.
            art->drawGlyphsOf(game->parts.world.ui().drawList(),
                              kept ? kept->width : windowOptions.width,
                              kept ? kept->height : windowOptions.height);
        }
    });
    auto surface = std::make_unique<window::WindowSurface>();
    std::string error;
    const bool videoStarted = surface->window.startVideo(onClose, error);
    gameBuilt.get(); // a launch that cannot build its game stops before a window shows
    if (!videoStarted) {
        io.err << "zelk-drift: " << error << '\n';
        return exit_code::failure;
    }
    const bool surfaceOpen = window::openWindowSurface(*surface, windowOptions, kept, error);
    worker.finish();
    if (!art || !surfaceOpen) {
        io.err << "zelk-drift: " << (art ? error : artError) << '\n';
        return exit_code::failure;
    }
    engine::World& world = game->parts.world;
    RunChecks& checks = game->parts.checks;
    windowOptions.ghost = &game->ghost;
    auto shownWindow =
        window::assembleWindow(world, windowOptions, std::move(surface), std::move(art));
    if (byHand) {
        windowOptions.placementStore = game->scene.context.plainStore;
        return checks.finish(window::runWindowedGame(std::move(shownWindow), windowOptions),
                             io.err);
    }

    const auto windowDriver = window::scriptedFrameDriver(std::move(shownWindow));
    // A script runs as fast as it can; the built-in run is for watching.
    PacedFrameDriver paced(*windowDriver);
    FrameDriver& shown = options.script ? static_cast<FrameDriver&>(*windowDriver) : paced;
    checks::InvariantFrameDriver driver(shown, checks.checker);
    LaunchScene& scene = game->scene;
    console::Console console(world, scene.context, driver, io.out);
    autoplay::Autoplay autoplay(world, &scene.recorder);
    console::addRunCommands(console);
    autoplay::addAutoplayCommands(console, autoplay);
    addReplayCommands(console, scene.recorder);
    if (game->online) {
        addOnlineCommands(console, *game->online);
    }
    addGhostFetchCommands(console, game->online.get(), game->chooser, scene.daily);

    return runScriptOrBuiltInRun(console, autoplay, checks, launch.script, options, io);
}

int runWindowedReplay(const AppOptions& options, const Settings& settings, AppIo io) {
#ifdef __EMSCRIPTEN__
    return runPageWatch(options, settings, io); // a shared run's link, which the page fetched
#endif
    replay::Replay recorded;
    try {
        recorded = replay::decodeReplay(platform::readReplayFile(*options.replay));
    } catch (const replay::ReplayError& e) {
        io.err << "zelk-drift: " << options.replay->string() << ": " << e.what() << '\n';
        return exit_code::badReplay;
    }
    std::string warning;
    const auto audio = window::openWindowAudio(warning);
    if (!warning.empty()) {
        io.err << "zelk-drift: " << warning << '\n';
    }
    ReplayWorld run(settings, std::move(recorded), audio.get());
    window::WindowOptions windowOptions;
    windowOptions.fontPath = settings.fontPath;
    windowOptions.audio = audio.get();
    const window::FrameSource frames = [&]() -> std::optional<double> {
        if (run.player.done()) {
            return std::nullopt;
        }
        const double length = run.replay.frameMicros[run.player.frame()] / 1e6;
        run.player.playFrame();
        return length;
    };
    // The end: the run's score, and how to leave.
    const auto endText = [&run]() -> std::string {
        const engine::GameObject* cube = run.world.findWithTag(tags::Player);
        const PlayerController* p = cube ? cube->behaviour<PlayerController>() : nullptr;
        const std::string score = p ? std::to_string(engine::roundToInt(p->scoreVal)) : "?";
        return "REPLAY OVER - SCORE " + score + " - TAP TO CLOSE";
    };
    const int code =
        window::runWindowedPlayback(run.world, windowOptions, io.err, frames, "REPLAY", endText);
    if (!run.player.stopReason().empty()) {
        io.err << "zelk-drift: " << options.replay->string() << ": " << run.player.stopReason()
               << '\n';
        return exit_code::badReplay;
    }
    return code;
}

} // namespace zelk

#else

namespace zelk {

bool windowAvailable() {
    return false;
}

// Prints nothing, so a caller that wants to explain the failure has to ask windowAvailable first.
int runWindowed(const LaunchBasics&, AppIo) {
    return exit_code::failure;
}

int runWindowedReplay(const AppOptions&, const Settings&, AppIo) {
    return exit_code::failure;
}

} // namespace zelk

#endif
