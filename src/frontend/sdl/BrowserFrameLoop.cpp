#include "frontend/sdl/BrowserFrameLoop.h"

#ifdef __EMSCRIPTEN__

#include "engine/World.h"
#include "frontend/sdl/FramePacer.h"
#include "frontend/sdl/GameWindow.h"
#include "frontend/sdl/WindowApp.h"
#include "frontend/sdl/input/InputMapper.h"

#include <emscripten/emscripten.h>
#include <memory>

namespace zelk::window {

namespace {

struct BrowserLoop {
    BrowserLoop(engine::World& w, std::unique_ptr<WindowFrameDriver> d)
        : world(w), driver(std::move(d)) {}

    engine::World& world;
    std::unique_ptr<WindowFrameDriver> driver;
    SdlPacerClock clock;
    FramePacer pacer{clock}; // measures only: the browser does the waiting
    int displayFramesPerFrame = 1;
    bool hidden = false;
};

// The one loop of the page, for the page's visibility callback (JavaScript names no C++ object).
BrowserLoop* pageLoop = nullptr;

void runBrowserFrame(void* arg) {
    BrowserLoop& loop = *static_cast<BrowserLoop*>(arg);
    loop.pacer.beginFrame();
    GameWindow& window = loop.driver->window();
    window.placeEventsIn(loop.pacer.stretchStart(), loop.pacer.frameStart(), loop.clock.now());
    window.pollEvents(false);
    loop.world.runFrameMicros(loop.pacer.frameMicros());
    window.updateAudio();
    window.draw();
    window.present();
    // The browser paces: at 30 a second (on a 60 Hz display) it calls every other refresh.
    const int rate = FramePacer::effectiveRate(loop.world.time().targetFrameRate);
    const int every = rate <= 30 ? 2 : 1;
    if (every != loop.displayFramesPerFrame) {
        loop.displayFramesPerFrame = every;
        emscripten_set_main_loop_timing(EM_TIMING_RAF, every);
    }
}

} // namespace

bool startBrowserFrameLoop(engine::World& world, const WindowOptions& options, std::string& error) {
    auto driver = openWindowFrameDriver(world, options, error);
    if (!driver) {
        return false;
    }
    world.log().setEcho(true);
    // Kept for the life of the page, as the browser calls its frames.
    auto* loop = new BrowserLoop(world, std::move(driver));
    pageLoop = loop;
    emscripten_set_main_loop_arg(runBrowserFrame, loop, 0, false);
    return true;
}

void pagePause() {
    if (BrowserLoop* loop = pageLoop) {
        loop->driver->window().input().pauseRun();
        runBrowserFrame(loop);
    }
}

void pageVisibilityChanged(bool hidden) {
    BrowserLoop* loop = pageLoop;
    if (!loop || hidden == loop->hidden) {
        return;
    }
    loop->hidden = hidden;
    InputMapper& input = loop->driver->window().input();
    if (hidden) {
        // A hidden tab gets no more frames until it is shown: the pause and the background
        // hook take effect in one frame run now, not in the first frame back, which would
        // first play on for the whole time away (as much as the longest frame).
        input.setBackground(true);
        runBrowserFrame(loop);
    } else {
        loop->pacer.beginFrame(); // the time away is no frame's length
        input.setBackground(false);
    }
}

} // namespace zelk::window

// The page asks for the run to pause (the phone was turned sideways and the rotate hint covers
// the game), at once.
extern "C" EMSCRIPTEN_KEEPALIVE void zelk_page_pause() {
    zelk::window::pagePause();
}

// The page reports its visibility (document.visibilitychange): 1 hidden, 0 shown.
extern "C" EMSCRIPTEN_KEEPALIVE void zelk_page_visibility(int hidden) {
    zelk::window::pageVisibilityChanged(hidden != 0);
}

#endif
