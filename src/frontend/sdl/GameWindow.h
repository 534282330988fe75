#pragma once
// One window showing one world: the SDL window and GL context, the scene and UI renderers,
// the glyph cache and atlas, the input mapper and the audio device. The interactive loop and
// the scripted frame driver are both built on it. It opens in one step (open), or is put
// together from a surface and UI pictures made before the world (WindowParts.h).

#include "engine/Ui.h"
#include "frontend/sdl/WindowParts.h"
#include "frontend/sdl/input/InputMapper.h"
#include "frontend/sdl/render/SceneBatch.h"
#include "frontend/sdl/text/GlyphCache.h"
#include "frontend/sdl/ui/UiBatch.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace zelk {
class GhostView;
}

namespace zelk::window {

class MixerAudioDevice;

struct FrameStats {
    int drawCalls = 0;
    std::size_t meshInstances = 0;
    std::size_t particles = 0;
    std::size_t uiQuads = 0;
};

class GameWindow {
public:
    // Then open.
    GameWindow(engine::World& world, MixerAudioDevice* audio);
    // Open already: `surface` opened, `art` with its font open. The pads start once the first
    // frame is presented.
    GameWindow(engine::World& world, MixerAudioDevice* audio,
               std::unique_ptr<WindowSurface> surface, std::unique_ptr<UiArt> art);
    ~GameWindow();

    bool open(const WindowConfig& config, const std::filesystem::path& fontPath,
              std::string& error);

    // Handles the waiting events. Scripted runs pass `scripted`: then only closing the window
    // and F11 are taken, so a script's result never depends on the mouse or focus; presses are
    // only counted (a replay ends at one).
    // Before pollEvents in interactive play: the stretch of real time the coming frame stands
    // for, on the clock that reads `clockNow` now (seconds), so each event it reads is placed at
    // the moment it was made.
    void placeEventsIn(double stretchStart, double stretchEnd, double clockNow);
    void pollEvents(bool scripted);
    int pressesSeen() const { return pressesSeen_; }

    // Drawn with the scene from now on; null: none. It must outlive the window or be removed.
    void setGhost(GhostView* ghost) { ghost_ = ghost; }
    // A line of text drawn over everything near the bottom of the screen (empty: none), at
    // `fontSize` or smaller where the line would not fit the screen's width at it.
    void setOverlayText(std::string text, float fontSize = 64);
    // The largest size up to 64 at which `text` fits the screen's width (about 0.6 em a
    // character), and never below 36.
    static float overlayFontSizeFor(const std::string& text);
    bool quitRequested() const { return quit_; }

    // Draws the world as it is now into the back buffer.
    void draw();
    void present();
    // Clears and presents, nothing else (the baseline the benchmark compares with).
    void presentClearOnly();
    // Draws the world again and writes the picture.
    bool screenshot(const std::string& path, std::string& error);

    void updateAudio();
    Window& window() { return surface_->window; }
    InputMapper& input() { return input_; }
    const FrameStats& stats() const { return stats_; }
    engine::World& world() { return world_; }

private:
    engine::World& world_;
    MixerAudioDevice* audio_;
    std::unique_ptr<WindowSurface> surface_;
    std::unique_ptr<UiArt> art_;
    UiBatch uiBatch_;
    SceneBatch sceneBatch_;
    InputMapper input_;
    FrameStats stats_;
    void startGamepads();

    bool gamepadsStarted_ = false;
    bool quit_ = false;
    int pressesSeen_ = 0;
    GhostView* ghost_ = nullptr;
    engine::UiElement overlay_;
    bool overlayShown_ = false;
    std::vector<engine::UiElement*> drawListWithOverlay_;
};

} // namespace zelk::window
