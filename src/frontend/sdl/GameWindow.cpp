/*
 * Splits one frame of play into steps that the caller runs in order: events are polled, the caller
 * advances the world, then the world is drawn and the result presented. Polling either feeds the
 * input mapper or, for scripts, only sets the quit flag, toggles fullscreen and counts presses.
 * Drawing reads the world, the optional ghost and the overlay line into a scene batch and a UI
 * batch, and leaves its counts in the frame statistics. Everything but the constructors, the
 * overlay setters and the audio update relies on the surface being open.
 */
#include "frontend/sdl/GameWindow.h"

#include "engine/World.h"
#include "frontend/GhostView.h"
#include "frontend/sdl/Screenshot.h"
#include "frontend/sdl/audio/MixerAudioDevice.h"

#include <SDL.h>
#include <algorithm>

namespace zelk::window {

GameWindow::GameWindow(engine::World& world, MixerAudioDevice* audio)
    : GameWindow(world, audio, std::make_unique<WindowSurface>(), std::make_unique<UiArt>()) {}

// The UI batch is built from the atlas and glyphs inside art_, so art_ must stay declared before
// uiBatch_ in the class: members are initialised in declaration order.
GameWindow::GameWindow(engine::World& world, MixerAudioDevice* audio,
                       std::unique_ptr<WindowSurface> surface, std::unique_ptr<UiArt> art)
    : world_(world), audio_(audio), surface_(std::move(surface)), art_(std::move(art)),
      uiBatch_(art_->atlas, art_->glyphs), input_(world) {}

GameWindow::~GameWindow() = default;

bool GameWindow::open(const WindowConfig& config, const std::filesystem::path& fontPath,
                      std::string& error) {
    // The font comes first, so a bad font path fails before any window appears.
    if (!art_->open(fontPath, error) || !surface_->window.open(config, error)) {
        return false;
    }
    startGamepads();
    // Both renderers need the GL context that opening the window made current.
    return surface_->sceneRenderer.init(error) && surface_->uiRenderer.init(error);
}

void GameWindow::present() {
    surface_->window.present();
    // A window put together from its parts starts the pads once its first frame is shown:
    // that frame waits for nothing, and the pads' events are read from the next one on.
    startGamepads();
}

void GameWindow::startGamepads() {
    if (!gamepadsStarted_) {
        // Set before the attempt, so a failed start is not tried again at each present.
        gamepadsStarted_ = true;
        input_.startGamepads(); // without it the game plays on without pads
    }
}

void GameWindow::placeEventsIn(double stretchStart, double stretchEnd, double clockNow) {
    // SDL stamps events in SDL_GetTicks milliseconds; reading that counter along with clockNow
    // lets the two clocks be related.
    input_.moments().beginFrame(stretchStart, stretchEnd, clockNow, SDL_GetTicks());
}

void GameWindow::pollEvents(bool scripted) {
    SurfaceSize size;
    surface_->window.windowSize(size.windowWidth, size.windowHeight);
    surface_->window.drawableSize(size.drawableWidth, size.drawableHeight);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (scripted) {
            if (event.type == SDL_QUIT) {
                quit_ = true;
            } else if (togglesFullscreen(event)) {
                surface_->window.toggleFullscreen();
            } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_FINGERDOWN ||
                       event.type == SDL_CONTROLLERBUTTONDOWN ||
                       (event.type == SDL_KEYDOWN && !event.key.repeat)) {
                ++pressesSeen_;
            }
            continue;
        }
        switch (input_.handle(event, size)) {
        case WindowRequest::Quit:
            quit_ = true;
            break;
        case WindowRequest::ToggleFullscreen:
            surface_->window.toggleFullscreen();
            break;
        case WindowRequest::None:
            break;
        }
    }
    if (!scripted) {
        // Runs once the queue is empty; scripted polls skip it because they gave the mapper no
        // events.
        input_.publishTouches();
    }
    // Every frame, not on window events only: SDL reports no move it made itself.
    surface_->window.noteGeometry();
}

void GameWindow::draw() {
    int width = 0, height = 0;
    surface_->window.drawableSize(width, height);
    // A zero height would divide by zero in the aspect ratio below. The statistics keep the last
    // drawn frame's values.
    if (width <= 0 || height <= 0) {
        return;
    }
    sceneBatch_.build(world_, static_cast<float>(width) / static_cast<float>(height));
    if (ghost_) {
        ghost_->follow(world_);
        if (engine::Vec3 at; ghost_->pose(at)) {
            sceneBatch_.addGhost(at);
        }
    }
    stats_.drawCalls = surface_->sceneRenderer.draw(sceneBatch_, width, height);
    const Letterbox box = Letterbox::fit(width, height);
    const std::vector<engine::UiElement*>* shown = &world_.ui().drawList();
    if (overlayShown_) {
        // Copied so that the world's own list never holds the overlay; assign reuses the capacity
        // set aside earlier.
        drawListWithOverlay_.assign(shown->begin(), shown->end());
        drawListWithOverlay_.push_back(&overlay_);
        shown = &drawListWithOverlay_;
    }
    uiBatch_.build(*shown, box);
    if (const engine::UiElement* focused = input_.focusedButton()) {
        uiBatch_.focusRing(focused->absoluteRect(), box);
    }
    stats_.drawCalls += surface_->uiRenderer.draw(uiBatch_, art_->atlas.image(), width, height);
    stats_.meshInstances = 0;
    for (std::size_t s = 0; s < meshShapeCount; ++s) {
        stats_.meshInstances += sceneBatch_.shape(static_cast<engine::MeshShape>(s)).size();
    }
    stats_.particles = sceneBatch_.particles().size();
    stats_.uiQuads = uiBatch_.quadCount();
}

void GameWindow::presentClearOnly() {
    int width = 0, height = 0;
    surface_->window.drawableSize(width, height);
    surface_->sceneRenderer.clearOnly(sceneBatch_, width, height);
    surface_->window.present();
}

bool GameWindow::screenshot(const std::string& path, std::string& error) {
    // Swapping may leave the back buffer undefined, so the picture is drawn afresh and read before
    // any present.
    draw();
    int width = 0, height = 0;
    surface_->window.drawableSize(width, height);
    return writeFramebufferPng(path, width, height, error);
}

void GameWindow::updateAudio() {
    if (audio_) {
        audio_->update(world_);
    }
}

void GameWindow::setOverlayText(std::string text, float fontSize) {
    overlayShown_ = !text.empty();
    overlay_.kind = engine::UiKind::Text;
    overlay_.rect = {0, 1700, engine::referenceWidth, 100}; // clear of the score and the bar
    overlay_.text = std::move(text);
    // Measures overlay_.text because `text` has already been moved from.
    overlay_.fontSize = std::min(fontSize, overlayFontSizeFor(overlay_.text));
    overlay_.textColour = {1, 0.85f, 0.3f, 1};
    overlay_.raycastTarget = false;
    drawListWithOverlay_.reserve(world_.ui().drawList().size() + 64);
}

float GameWindow::overlayFontSizeFor(const std::string& text) {
    // At 20 characters this gives about 82, cut to 64; at 30 about 54; at 50 about 33, raised to
    // 36. Counting at least one character avoids dividing by zero.
    const float fits = 980.0f / (0.6f * static_cast<float>(std::max<std::size_t>(text.size(), 1)));
    return std::clamp(fits, 36.0f, 64.0f);
}

} // namespace zelk::window
