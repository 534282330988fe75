#pragma once
// The window front end's entry points, for main():
//
//   auto audio = zelk::window::openWindowAudio(warning, SdlOnClose::LeaveToProcessEnd);
//                                                          // before the world: sources bind it
//   engine::World world({.seed = seed, .audio = audio.get()});
//   ... register and load the game scene ...
//   zelk::window::WindowOptions options;                   // size, fullscreen, font, audio
//   options.fontPath = settings.fontPath;                  // empty: the default font
//   options.audio = audio.get();
//   options.onClose = SdlOnClose::LeaveToProcessEnd;      // the process ends after the window
//
//   Interactive play:  return zelk::window::runWindowedGame(world, options, io.err);
//   A --script run:    auto driver = zelk::window::openWindowFrameDriver(world, options, error);
//                      if (!driver) { report error; return exit_code::failure; }  // no display
//                      then hand *driver to the console as its FrameDriver.
//
// Or the window opens while another thread builds the world (what the game's launch does):
//   auto surface = std::make_unique<WindowSurface>();
//   surface->window.startVideo(options.onClose, error);     // this thread, at once
//   auto art = makeUiArt(options, error);                  // the other thread, any time
//   openWindowSurface(*surface, options, kept, error);     // this thread (kept: the placement)
//   auto window = assembleWindow(world, options, std::move(surface), std::move(art));
//   then runWindowedGame(std::move(window), options) or scriptedFrameDriver(std::move(window)).
//
// Errors, for the whole window front end: what opens something (a window, a device, a font)
// returns null or false with the reason in an `error` string and prints nothing; the one entry
// point that runs to the end, runWindowedGame, reports on the `err` stream it is given (the
// app's AppIo error stream) as one "zelk-drift: <reason>" line and returns an exit_code
// constant, like the rest of the app. A sound card that will not open is a warning, not an
// error: the game plays silent.
//
// runWindowedGame returns exit_code::success when the player closes the window and
// exit_code::failure when no window can be opened (the reason suggests --headless). It paces
// to world.time().targetFrameRate. The frame driver does not pace: each runFrame(dt) polls the
// window, runs one engine frame of exactly dt, draws and presents.

#include "frontend/FrameDriver.h"
#include "frontend/sdl/audio/MixerAudioDevice.h" // complete, so callers can hold the device
#include "frontend/sdl/system/SdlOnClose.h"
#include "frontend/sdl/system/WindowPlacement.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class World;
}

namespace zelk {
class PlainPreferenceStore;
}

namespace zelk {
class GhostView;
}

namespace zelk::window {

class GameWindow;
struct FrameStats;
struct UiArt;
struct WindowSurface;

inline const std::filesystem::path defaultFontPath =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct WindowOptions {
    int width = 540; // window size in screen units; portrait
    int height = 960;
    bool fullscreen = false;
    bool hidden = false;               // no visible window (benchmarks)
    std::filesystem::path fontPath;    // empty: defaultFontPath
    MixerAudioDevice* audio = nullptr; // the device the world was made with; null: silent
    // Set: the window opens where, as large and as fullscreen as it was left, and is kept
    // there when it closes (window/WindowPlacement.h). The size and fullscreen above are the
    // first launch's.
    PlainPreferenceStore* placementStore = nullptr;
    SdlOnClose onClose = SdlOnClose::Quit; // main() passes LeaveToProcessEnd (SdlOnClose.h)
    GhostView* ghost = nullptr;            // drawn beside the cube; must outlive the window
};

// An audio device for the world: SDL audio with the game's synthesised sounds. Never null;
// when there is no sound card it stays silent and `warning` says why.
std::unique_ptr<MixerAudioDevice> openWindowAudio(std::string& warning,
                                                  SdlOnClose onClose = SdlOnClose::Quit);

int runWindowedGame(engine::World& world, const WindowOptions& options, std::ostream& err);
// The same loop on a window already open (assembleWindow); returns exit_code::success.
int runWindowedGame(std::unique_ptr<GameWindow> window, const WindowOptions& options);

// The parts of a window made apart (WindowParts.h): the UI's pictures with the options' font
// (null with a reason when it cannot be opened; any thread), the surface at the options' size
// or at `kept` (the thread that runs SDL), and the window they make with the world.
std::unique_ptr<UiArt> makeUiArt(const WindowOptions& options, std::string& error);
bool openWindowSurface(WindowSurface& surface, const WindowOptions& options,
                       const std::optional<WindowPlacement>& kept, std::string& error);
std::unique_ptr<GameWindow> assembleWindow(engine::World& world, const WindowOptions& options,
                                           std::unique_ptr<WindowSurface> surface,
                                           std::unique_ptr<UiArt> art);

// Frames that come from elsewhere than the player (a replay): each call runs the next frame on
// the world and gives its real length in seconds, or nothing when there are no more.
using FrameSource = std::function<std::optional<double>()>;

// Shows the frames of `source` at the speed they were played, with `label` over the screen.
// Presses do nothing while it plays. When the frames end the world goes on by itself at 60
// frames a second (a game-over panel slides in and shows its figures) and, after `endPause`
// seconds, `endText()` replaces the label; then a press (mouse, touch, key, pad button) ends
// the playback. Closing the window ends it at any time. Returns like runWindowedGame.
int runWindowedPlayback(engine::World& world, const WindowOptions& options, std::ostream& err,
                        const FrameSource& source, const std::string& label,
                        const std::function<std::string()>& endText, double endPause = 0.6);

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
// The driver on a window already open (assembleWindow).
std::unique_ptr<WindowFrameDriver> scriptedFrameDriver(std::unique_ptr<GameWindow> window);

} // namespace zelk::window
