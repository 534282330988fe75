#include "app/App.h"
#include "app/Launches.h"
#include "config/ExitCodes.h"

#ifdef ZELK_HAS_WINDOW

#include "app/BrowserLaunch.h"
#include "app/BuiltInRun.h"
#include "app/CommandLine.h"
#include "app/LaunchScene.h"
#include "app/SaveStores.h"
#include "config/Settings.h"
#include "engine/World.h"
#include "frontend/headless/autoplay/Autoplay.h"
#include "frontend/headless/checks/InvariantFrameDriver.h"
#include "frontend/headless/console/Console.h"
#include "frontend/headless/console/ConsoleCommands.h"
#include "frontend/sdl/FramePacer.h"
#include "frontend/sdl/WindowApp.h"
#include "frontend/sdl/system/SdlDesktopHooks.h"
#include "platform/services/DesktopServices.h"

#include <ostream>

namespace zelk {

namespace {

// The built-in run in a window goes at the speed of play: each frame waits for its turn.
class PacedFrameDriver : public FrameDriver {
public:
    explicit PacedFrameDriver(FrameDriver& inner) : inner_(inner), pacer_(clock_) {}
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
    window::SdlPacerClock clock_;
    window::FramePacer pacer_;
};

} // namespace

bool windowAvailable() {
    return true;
}

int runWindowed(const LaunchBasics& launch, AppIo io) {
#ifdef __EMSCRIPTEN__
    return runInBrowser(launch, io); // the page plays; a script runs under Node instead
#endif
    const AppOptions& options = launch.options;
    std::string warning;
    const auto audio = window::openWindowAudio(warning); // before the world: sources bind it
    if (!warning.empty()) {
        io.err << "zelk-drift: " << warning << '\n';
    }
    engine::World world(engine::WorldOptions{.seed = launch.seed, .audio = audio.get()});
    SaveStores stores(launch.dataFolder, launch.settings, world.log());
    window::SdlClipboard clipboard;
    window::SdlUrlLauncher launcher;
    platform::DesktopServices services(world, stores.database(), launch.settings, clipboard,
                                       launcher, options.offline);
    LaunchScene scene(world, launch.settings, stores, services, options.checksInvariants());

    window::WindowOptions windowOptions;
    windowOptions.fontPath = launch.settings.fontPath;
    windowOptions.audio = audio.get();
    if (!options.script && !options.autoplay && !options.seconds) {
        return scene.checks.finish(window::runWindowedGame(world, windowOptions, io.err), io.err);
    }

    std::string error;
    const auto windowDriver = window::openWindowFrameDriver(world, windowOptions, error);
    if (!windowDriver) {
        io.err << "zelk-drift: " << error << '\n';
        return exit_code::failure;
    }
    // A script runs as fast as it can; the built-in run is for watching.
    PacedFrameDriver paced(*windowDriver);
    FrameDriver& shown = options.script ? static_cast<FrameDriver&>(*windowDriver) : paced;
    checks::InvariantFrameDriver driver(shown, scene.checks.checker);
    console::Console console(world, scene.context, driver, io.out);
    autoplay::Autoplay autoplay(world);
    console::addRunCommands(console, autoplay);

    return runScriptOrBuiltInRun(console, autoplay, scene.checks, launch.script, options, io);
}

} // namespace zelk

#else

namespace zelk {

bool windowAvailable() {
    return false;
}

int runWindowed(const LaunchBasics&, AppIo) {
    return exit_code::failure;
}

} // namespace zelk

#endif
