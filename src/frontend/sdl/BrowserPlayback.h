#pragma once
// The page's playback of frames that come from elsewhere than the player (a shared run), one
// display refresh at a time: the browser's counterpart of runWindowedPlayback, which blocks.
// Each refresh runs the frames whose moment has come at the speed they were played (a stall
// skips ahead rather than racing to catch up); presses do nothing while they play. When the
// frames end the world goes on by itself at 60 frames a second (the game-over panel comes in),
// after `endPause` seconds `endText()` replaces the label, and the next press ends the
// playback: the page's loop stops and `ended()` runs. Only in the browser build.

#include "frontend/sdl/WindowApp.h"

#include <functional>
#include <string>

namespace engine {
class World;
}

namespace zelk::window {

struct BrowserPlaybackText {
    std::string label;                    // over the screen while the frames play
    std::function<std::string()> endText; // once they have ended
    float fontSize = 64;                  // of both
    double endPause = 0.6;
};

// Opens the window on the page's canvas and hands the frames to the browser; returns at once.
// The world, the source and everything they use must live as long as the page. False with a
// reason when the canvas cannot be used.
bool startBrowserPlayback(engine::World& world, const WindowOptions& options, FrameSource source,
                          BrowserPlaybackText text, std::function<void()> ended,
                          std::string& error);

// What is over the screen now (empty before the playback starts), and whether the frames ended.
const std::string& browserPlaybackLabel();
bool browserPlaybackEnded();

} // namespace zelk::window
