#include "frontend/sdl/BrowserFrameLoop.h"

#ifdef __EMSCRIPTEN__

#include "engine/World.h"
#include "frontend/sdl/FramePacer.h"
#include "frontend/sdl/GameWindow.h"
#include "frontend/sdl/WindowApp.h"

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
};

void runBrowserFrame(void* arg) {
    BrowserLoop& loop = *static_cast<BrowserLoop*>(arg);
    const float dt = loop.pacer.beginFrame();
    GameWindow& window = loop.driver->window();
    window.placeEventsIn(loop.pacer.stretchStart(), loop.pacer.frameStart(), loop.clock.now());
    window.pollEvents(false);
    loop.world.runFrame(dt);
    window.updateAudio();
    window.draw();
    window.present();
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
    emscripten_set_main_loop_arg(runBrowserFrame, loop, 0, false);
    return true;
}

} // namespace zelk::window

#endif
