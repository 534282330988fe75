#pragma once
// Turns SDL events into the game's input: the left mouse button and touches are UI pointers
// (in reference coordinates, through the same letterbox the UI is drawn with), Space or Enter
// is the hold control, Escape or the Android back key presses the pause button when it is
// shown, two fingers feed the touch list that pinch zoom reads. Everything is queued in the
// world and handled in the next frame's input phase, before its update hooks.
//
// It also reports the app's lifecycle: losing focus or being minimised calls the engine's
// pause hook once and opens the pause menu when a run shows the pause button; coming back
// calls the hook with false.

#include "engine/Input.h"
#include "frontend/sdl/ui/Letterbox.h"

#include <array>
#include <cstdint>
#include <string_view>

union SDL_Event;

namespace engine {
class World;
}

namespace zelk::window {

// The scene's action of the in-run pause button, the one Escape, back and losing focus press.
inline constexpr std::string_view pauseButtonAction = "OpenMenuMastah";

struct SurfaceSize {
    int windowWidth = 0, windowHeight = 0;     // what mouse events use
    int drawableWidth = 0, drawableHeight = 0; // pixels drawn
};

enum class WindowRequest { None, Quit, ToggleFullscreen };

class InputMapper {
public:
    static constexpr int mousePointer = 0;
    static constexpr int firstTouchPointer = 1;
    static constexpr std::size_t maxFingers = 6;

    explicit InputMapper(engine::World& world) : world_(world) {}

    WindowRequest handle(const SDL_Event& event, const SurfaceSize& size);
    // After the frame's events: hands the fingers (drawable pixels, with their movement since
    // the last frame) to the world's touch input.
    void publishTouches();

    void setBackground(bool background);
    bool inBackground() const { return background_; }

private:
    // One per group of events; each takes the whole event, as SDL's event types are one union.
    void handleWindowEvent(const SDL_Event& event);
    WindowRequest handleKey(const SDL_Event& event);
    void handleMouseButton(const SDL_Event& event, const SurfaceSize& size);
    void handleFinger(const SDL_Event& event, const SurfaceSize& size);
    void holdKey(unsigned bit, bool down);
    void releaseEverything();
    int fingerSlot(std::int64_t fingerId, bool claim);

    engine::World& world_;
    unsigned holdKeys_ = 0;
    bool holdPressed_ = false;
    bool mouseDown_ = false;
    bool background_ = false;
    struct Finger {
        std::int64_t id = 0;
        bool active = false;
        bool pressed = false; // went down on the UI
        float x = 0, y = 0, lastX = 0, lastY = 0;
    };
    std::array<Finger, maxFingers> fingers_{};
    std::array<engine::Touch, maxFingers> touches_{};
};

} // namespace zelk::window
