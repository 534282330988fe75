/*
 * Plays a source of timed frames inside the browser's refresh callback. Starting it builds one
 * heap-held loop state, which the callback and the two query functions share. Each refresh checks
 * for the closing press, then either pulls the frames that are due or, once the source has run
 * dry, steps the world itself, and last feeds audio and draws.
 */
#include "frontend/sdl/BrowserPlayback.h"

#ifdef __EMSCRIPTEN__

#include "engine/World.h"
#include "frontend/sdl/GameWindow.h"

#include <emscripten/emscripten.h>
#include <memory>

namespace zelk::window {

namespace {

constexpr double afterwardsFrame = 1.0 / 60;
constexpr int maxFramesPerRefresh = 8; // a slow display still sees every frame, in a blur
constexpr double stallSeconds = 0.25;

struct PlaybackLoop {
    engine::World& world;
    std::unique_ptr<WindowFrameDriver> driver;
    FrameSource source;
    BrowserPlaybackText text;
    std::function<void()> ended;
    std::string shown;
    // Clock time in seconds at which the next frame is to run; negative until the first refresh
    // sets it.
    double due = -1;
    double endedAt = -1;
    int pressesAtEnd = -1; // presses seen when the end text came up; a later one ends it
};

PlaybackLoop* pagePlayback = nullptr;

double nowSeconds() {
    return emscripten_get_now() / 1000.0;
}

void show(PlaybackLoop& loop, std::string text) {
    loop.shown = std::move(text);
    loop.driver->window().setOverlayText(loop.shown, loop.text.fontSize);
}

void runPlaybackFrame(void* arg) {
    PlaybackLoop& loop = *static_cast<PlaybackLoop*>(arg);
    GameWindow& window = loop.driver->window();
    window.pollEvents(true);
    if (loop.pressesAtEnd >= 0 && window.pressesSeen() > loop.pressesAtEnd) {
        emscripten_cancel_main_loop();
        loop.ended();
        return;
    }
    const double now = nowSeconds();
    if (loop.endedAt < 0) {
        // Being more than 0.25 s late drops the backlog: with due at 10.0 and now at 10.4, due
        // becomes 10.4. At 10.2 it stays, and the loop below catches up.
        if (loop.due < 0 || now - loop.due > stallSeconds) {
            loop.due = now;
        }
        // With 5 ms frames and 16 ms between refreshes, three or four run each time. Frames beyond
        // the cap stay owed, since due advances only by the lengths pulled.
        for (int ran = 0; loop.due <= now && ran < maxFramesPerRefresh; ++ran) {
            const std::optional<double> length = loop.source();
            if (!length) {
                loop.endedAt = now;
                break;
            }
            loop.due += *length;
        }
    }
    if (loop.endedAt >= 0) {
        // The world goes on by itself: the game over's panel comes in with its figures.
        loop.world.runFrame(static_cast<float>(afterwardsFrame));
        if (loop.pressesAtEnd < 0 && now - loop.endedAt >= loop.text.endPause) {
            show(loop, loop.text.endText ? loop.text.endText() : std::string());
            // Counting from here means presses made during playback or the pause cannot close it.
            loop.pressesAtEnd = window.pressesSeen();
        }
    }
    window.updateAudio();
    window.draw();
    window.present();
}

} // namespace

bool startBrowserPlayback(engine::World& world, const WindowOptions& options, FrameSource source,
                          BrowserPlaybackText text, std::function<void()> ended,
                          std::string& error) {
    auto driver = openWindowFrameDriver(world, options, error);
    if (!driver) {
        return false;
    }
    world.log().setEcho(true);
    // Kept for the life of the page, as the browser calls its frames.
    auto* loop = new PlaybackLoop{world, std::move(driver), std::move(source), std::move(text),
                                  std::move(ended)};
    pagePlayback = loop;
    // The text was moved into the loop above, so the label must be read from there.
    show(*loop, loop->text.label);
    emscripten_set_main_loop_arg(runPlaybackFrame, loop, 0, false);
    return true;
}

const std::string& browserPlaybackLabel() {
    // Static, so the returned reference stays valid when there is no playback.
    static const std::string none;
    return pagePlayback ? pagePlayback->shown : none;
}

bool browserPlaybackEnded() {
    return pagePlayback && pagePlayback->endedAt >= 0;
}

} // namespace zelk::window

#endif
