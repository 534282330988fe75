#pragma once
// The window front end's entry points, for main():
//
//   auto audio = zelk::window::openWindowAudio(warning);  // before the world: sources bind it
//   engine::World world({.seed = seed, .audio = audio.get()});
//   ... register and load the game scene ...
//   zelk::window::WindowOptions options;                   // size, fullscreen, font, audio
//   options.fontPath = settings.fontPath;                  // empty: the default font
//   options.audio = audio.get();
//
//   Interactive play:  return zelk::window::runWindowedGame(world, options);
//   A --script run:    auto driver = zelk::window::openWindowFrameDriver(world, options, error);
//                      if (!driver) { print error; return 1; }  // e.g. no display
//                      then hand *driver to the console as its FrameDriver.
//
// runWindowedGame returns the process exit code: 0 when the player closes the window, 1 when
// no window can be opened (the reason, suggesting --headless, is printed to stderr). It paces
// to world.time().targetFrameRate. The frame driver does not pace: each runFrame(dt) polls the
// window, runs one engine frame of exactly dt, draws and presents.

#include "frontend/FrameDriver.h"
#include "frontend/sdl/audio/MixerAudioDevice.h" // complete, so callers can hold the device

#include <filesystem>
#include <memory>
#include <string>

namespace engine {
class World;
}

namespace zelk::window {

class GameWindow;
struct FrameStats;

inline const std::filesystem::path defaultFontPath =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct WindowOptions {
    int width = 540; // window size in screen units; portrait
    int height = 960;
    bool fullscreen = false;
    bool hidden = false;               // no visible window (benchmarks)
    std::filesystem::path fontPath;    // empty: defaultFontPath
    MixerAudioDevice* audio = nullptr; // the device the world was made with; null: silent
};

// An audio device for the world: SDL2_mixer with the game's synthesised sounds. Never null;
// when there is no sound card it stays silent and `warning` says why.
std::unique_ptr<MixerAudioDevice> openWindowAudio(std::string& warning);

int runWindowedGame(engine::World& world, const WindowOptions& options);

class WindowFrameDriver : public FrameDriver {
public:
    explicit WindowFrameDriver(std::unique_ptr<GameWindow> window);
    ~WindowFrameDriver() override;

    void runFrame(float realDeltaTime) override;
    bool open() const override;
    bool screenshot(const std::string& path, std::string& error) override;

    // What the last frame drew (draw calls, instances), for benchmarks.
    const FrameStats& stats() const;
    GameWindow& window() { return *window_; }

private:
    std::unique_ptr<GameWindow> window_;
};

// Null with a reason (no display, no GL ES 3.0, no font) when the window cannot be opened.
std::unique_ptr<WindowFrameDriver>
openWindowFrameDriver(engine::World& world, const WindowOptions& options, std::string& error);

} // namespace zelk::window
