#include "frontend/sdl/BrowserFrameLoop.h"

#ifdef __EMSCRIPTEN__

#include "engine/World.h"
#include "frontend/sdl/FramePacer.h"
#include "frontend/sdl/GameWindow.h"
#include "frontend/sdl/WindowApp.h"
#include "frontend/sdl/input/InputMapper.h"

#include <SDL.h>
#include <cmath>
#include <emscripten/emscripten.h>
#include <memory>
#include <string>

namespace zelk::window {

namespace {

// The page's own clock, performance.now(), the one the DOM stamps its events on.
class PageClock : public PacerClock {
public:
    double now() override { return emscripten_get_now() / 1000.0; }
    void sleep(double) override {} // the browser does the waiting
};

// The DOM event being dispatched, as the page's capture listener saw it before SDL's own
// handler: its kind (PageEvent) and its timeStamp (milliseconds on performance.now()). SDL
// stamps its event later, when its handler runs; the watch below gives the event the DOM's
// moment instead. Cleared at each frame, so a stamp is never taken for events of another frame.
enum PageEvent { NoPageEvent, PointerDown, PointerUp, TouchStart, TouchEnd, KeyDown, KeyUp };
PageEvent pageEvent = NoPageEvent;
double pageEventStamp = 0;

bool madeBy(const SDL_Event& event, PageEvent page) {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        return page == (event.button.which == SDL_TOUCH_MOUSEID ? TouchStart : PointerDown);
    case SDL_MOUSEBUTTONUP:
        return page == (event.button.which == SDL_TOUCH_MOUSEID ? TouchEnd : PointerUp);
    case SDL_FINGERDOWN:
        return page == TouchStart;
    case SDL_FINGERUP:
        return page == TouchEnd;
    case SDL_KEYDOWN:
        return page == KeyDown;
    case SDL_KEYUP:
        return page == KeyUp;
    default:
        return false;
    }
}

// Runs as SDL queues an event, inside the DOM event's dispatch: moves SDL's stamp back (or
// forth) by the time since the DOM stamped the event, on SDL's own tick counter.
int stampFromPage(void*, SDL_Event* event) {
    if (pageEvent != NoPageEvent && madeBy(*event, pageEvent)) {
        const double ageMs = emscripten_get_now() - pageEventStamp;
        event->common.timestamp =
            SDL_GetTicks() - static_cast<Uint32>(static_cast<Sint32>(std::llround(ageMs)));
    }
    return 1;
}

struct BrowserLoop {
    BrowserLoop(engine::World& w, std::unique_ptr<WindowFrameDriver> d)
        : world(w), driver(std::move(d)) {}

    engine::World& world;
    std::unique_ptr<WindowFrameDriver> driver;
    PageClock clock;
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
    pageEvent = NoPageEvent;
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
    SDL_AddEventWatch(stampFromPage, nullptr);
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

std::string pagePressDump() {
    const BrowserLoop* loop = pageLoop;
    if (!loop) {
        return {};
    }
    const engine::EventTime time = loop->driver->window().input().lastPressTime();
    const char* kind = time.kind == engine::EventTime::Moment       ? "moment"
                       : time.kind == engine::EventTime::BeforeStep ? "beforeStep"
                                                                    : "inputPhase";
    return std::string("{\"kind\":\"") + kind + "\",\"value\":" + std::to_string(time.value) + "}";
}

} // namespace zelk::window

// The page's capture listener reports a press or release it sees (PageEvent, the DOM event's
// timeStamp), just before SDL's handler turns it into SDL events.
extern "C" EMSCRIPTEN_KEEPALIVE void zelk_page_event_stamp(int kind, double timeStamp) {
    using namespace zelk::window;
    pageEvent = kind >= PointerDown && kind <= KeyUp ? static_cast<PageEvent>(kind) : NoPageEvent;
    pageEventStamp = timeStamp;
}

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
