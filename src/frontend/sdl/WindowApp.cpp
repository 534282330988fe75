#include "frontend/sdl/WindowApp.h"

#include "config/ExitCodes.h"
#include "engine/World.h"
#include "frontend/sdl/FramePacer.h"
#include "frontend/sdl/GameWindow.h"
#include "frontend/sdl/PumpingPacerClock.h"
#include "frontend/sdl/audio/MixerAudioDevice.h"
#include "frontend/sdl/input/SdlInputWake.h"
#include "frontend/sdl/system/WindowPlacement.h"

#include <SDL.h>
#include <ostream>

namespace zelk::window {

namespace {

WindowConfig configFor(const WindowOptions& options, const std::optional<WindowPlacement>& kept) {
    WindowConfig config;
    config.width = options.width;
    config.height = options.height;
    config.fullscreen = options.fullscreen;
    config.hidden = options.hidden;
    if (kept) {
        config.width = kept->width;
        config.height = kept->height;
        config.fullscreen = kept->fullscreen;
        config.positioned = true;
        config.x = kept->x;
        config.y = kept->y;
    }
    config.onClose = options.onClose;
    return config;
}

std::filesystem::path fontOf(const WindowOptions& options) {
    return options.fontPath.empty() ? defaultFontPath : options.fontPath;
}

std::unique_ptr<GameWindow> openGameWindow(engine::World& world, const WindowOptions& options,
                                           std::string& error) {
    auto window = std::make_unique<GameWindow>(world, options.audio);
    const auto kept =
        options.placementStore ? loadWindowPlacement(*options.placementStore) : std::nullopt;
    if (!window->open(configFor(options, kept), fontOf(options), error)) {
        return nullptr;
    }
    window->setGhost(options.ghost);
    return window;
}

// Vsync does the pacing only when the display refreshes at the target rate. The answer is
// kept for the display the window is on and the target rate, and worked out again only when
// one of them changes: the display mode is not asked for every frame, nor a swap interval the
// driver refused asked for again.
class VsyncPacing {
public:
    bool paced(Window& window, int rate) {
        const int display = SDL_GetWindowDisplayIndex(window.handle());
        if (display == display_ && rate == rate_) {
            return vsyncOn_;
        }
        display_ = display;
        rate_ = rate;
        SDL_DisplayMode mode{};
        const bool matches = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 &&
                             mode.refresh_rate == rate;
        if (matches != vsyncOn_) {
            vsyncOn_ = window.setVsync(matches) && matches;
        }
        return vsyncOn_;
    }

private:
    int display_ = -2; // none yet (SDL says -1 for an unknown display)
    int rate_ = 0;
    bool vsyncOn_ = false; // the loop starts with vsync off
};

} // namespace

std::unique_ptr<MixerAudioDevice> openWindowAudio(std::string& warning, SdlOnClose onClose) {
    auto audio = std::make_unique<MixerAudioDevice>(onClose);
    warning.clear();
    audio->open(warning);
    return audio;
}

std::unique_ptr<UiArt> makeUiArt(const WindowOptions& options, std::string& error) {
    auto art = std::make_unique<UiArt>();
    if (!art->open(fontOf(options), error)) {
        return nullptr;
    }
    return art;
}

bool openWindowSurface(WindowSurface& surface, const WindowOptions& options,
                       const std::optional<WindowPlacement>& kept, std::string& error) {
    return surface.open(configFor(options, kept), error);
}

std::unique_ptr<GameWindow> assembleWindow(engine::World& world, const WindowOptions& options,
                                           std::unique_ptr<WindowSurface> surface,
                                           std::unique_ptr<UiArt> art) {
    auto window =
        std::make_unique<GameWindow>(world, options.audio, std::move(surface), std::move(art));
    window->setGhost(options.ghost);
    return window;
}

int runWindowedGame(engine::World& world, const WindowOptions& options, std::ostream& err) {
    std::string error;
    auto window = openGameWindow(world, options, error);
    if (!window) {
        err << "zelk-drift: " << error << '\n';
        return exit_code::failure;
    }
    return runWindowedGame(std::move(window), options);
}

int runWindowedGame(std::unique_ptr<GameWindow> window, const WindowOptions& options) {
    engine::World& world = window->world();
    world.log().setEcho(true);
    SdlPacerClock systemClock;
    SdlInputWake input(window->window().handle());
    PumpingPacerClock clock(systemClock, input); // events are stamped as they come during the wait
    FramePacer pacer(clock);
    window->window().setVsync(false);
    VsyncPacing vsync;
    while (!window->quitRequested()) {
        // The events are read after the wait, just before the frame that takes them runs.
        pacer.beginFrame();
        window->placeEventsIn(pacer.stretchStart(), pacer.frameStart(), clock.now());
        window->pollEvents(false);
        if (window->quitRequested()) {
            break;
        }
        world.runFrameMicros(pacer.frameMicros());
        window->updateAudio();
        const int rate = FramePacer::effectiveRate(world.time().targetFrameRate);
        const bool minimised =
            (SDL_GetWindowFlags(window->window().handle()) & SDL_WINDOW_MINIMIZED) != 0;
        bool paced = false;
        if (!minimised) {
            window->draw();
            window->present();
            paced = vsync.paced(window->window(), rate);
        }
        pacer.endFrame(rate, paced);
    }
    if (options.placementStore) {
        saveWindowPlacement(*options.placementStore, window->window().placement());
    }
    return exit_code::success;
}

int runWindowedPlayback(engine::World& world, const WindowOptions& options, std::ostream& err,
                        const FrameSource& source, const std::string& label,
                        const std::function<std::string()>& endText, double endPause) {
    std::string error;
    auto window = openGameWindow(world, options, error);
    if (!window) {
        err << "zelk-drift: " << error << '\n';
        return exit_code::failure;
    }
    window->setOverlayText(label);
    window->window().setVsync(false);
    SdlPacerClock clock;
    constexpr double afterwardsFrame = 1.0 / 60;
    double due = clock.now();
    double endedAt = -1;
    int pressesAtEnd = -1; // presses seen when the end text came up; later ones close
    while (!window->quitRequested()) {
        window->pollEvents(true);
        if (pressesAtEnd >= 0 && window->pressesSeen() > pressesAtEnd) {
            break;
        }
        if (endedAt < 0) {
            if (const std::optional<double> length = source()) {
                due += *length;
            } else {
                endedAt = clock.now();
                due = endedAt;
            }
        }
        if (endedAt >= 0) {
            // The world goes on by itself: the game over's panel comes in with its figures.
            world.runFrame(static_cast<float>(afterwardsFrame));
            due += afterwardsFrame;
            if (pressesAtEnd < 0 && clock.now() - endedAt >= endPause) {
                window->setOverlayText(endText ? endText() : std::string());
                pressesAtEnd = window->pressesSeen();
            }
        }
        window->updateAudio();
        window->draw();
        window->present();
        // At the speed of play: each frame is shown for as long as it lasted when played.
        const double now = clock.now();
        if (due > now) {
            clock.sleep(due - now);
        } else if (now - due > 0.25) {
            due = now; // far behind (a stall): go on from here rather than race to catch up
        }
    }
    return exit_code::success;
}

WindowFrameDriver::WindowFrameDriver(std::unique_ptr<GameWindow> window)
    : window_(std::move(window)) {}

WindowFrameDriver::~WindowFrameDriver() = default;

void WindowFrameDriver::runFrame(float realDeltaTime) {
    window_->pollEvents(true);
    window_->world().runFrame(realDeltaTime);
    window_->updateAudio();
    window_->draw();
    window_->present();
}

bool WindowFrameDriver::open() const {
    return !window_->quitRequested();
}

bool WindowFrameDriver::screenshot(const std::string& path, std::string& error) {
    return window_->screenshot(path, error);
}

const FrameStats& WindowFrameDriver::stats() const {
    return window_->stats();
}

std::unique_ptr<WindowFrameDriver>
openWindowFrameDriver(engine::World& world, const WindowOptions& options, std::string& error) {
    auto window = openGameWindow(world, options, error);
    if (!window) {
        return nullptr;
    }
    return scriptedFrameDriver(std::move(window));
}

std::unique_ptr<WindowFrameDriver> scriptedFrameDriver(std::unique_ptr<GameWindow> window) {
    window->window().setVsync(false); // scripts run as fast as they can
    return std::make_unique<WindowFrameDriver>(std::move(window));
}

} // namespace zelk::window
