#pragma once
// The page's frame loop: the browser calls one frame per display refresh
// (emscripten_set_main_loop at the browser's own rate), never a blocking loop. Each frame
// measures its real length, polls the canvas's input, runs one engine frame, feeds the audio,
// draws and presents. At a target of 30 frames a second it runs every other display refresh.
// Its clock is the page's performance.now(), on which the DOM stamps its events: presses and
// releases carry the moment the DOM event was made (the page reports each one's timeStamp
// before SDL's handler sees it), not the later one SDL's handler ran at.
// Only in the browser build.

#include <string>

namespace engine {
class World;
}

namespace zelk::window {

struct WindowOptions;

// Opens the window on the page's canvas and hands the frames to the browser; returns at once.
// The world, and everything it uses, must live as long as the page. False with a reason when
// the canvas cannot be used (no WebGL 2, no font).
bool startBrowserFrameLoop(engine::World& world, const WindowOptions& options, std::string& error);

// The tab was hidden or shown again. Hidden: the run pauses and the app goes to the background
// at once, in one more frame. Shown: it comes back, and the time away counts as no frame.
void pageVisibilityChanged(bool hidden);
// Pauses a run now (in one more frame), as losing focus does.
void pagePause();
// The moment the last press (key, button or finger down) was placed at, one line of JSON:
// {"kind":"moment|beforeStep|inputPhase","value":N}; empty before the loop runs.
std::string pagePressDump();

} // namespace zelk::window
