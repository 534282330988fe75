#pragma once
// Turns SDL events into the game's input: the left mouse button and touches are UI pointers
// (in reference coordinates, through the same letterbox the UI is drawn with), Space or Enter
// is the hold control, two fingers feed the touch list that pinch zoom reads. Everything is
// queued in the world for the next frame; the hold control's presses and releases carry the
// moment SDL stamped them with (EventMoments; in the browser, the DOM event's own stamp, see
// BrowserFrameLoop.cpp), so they act in the fixed step they were made in, the rest is handled in the frame's input phase, before its update hooks.
//
// Game controllers (SDL_GameController, plugged in at any time): A and the right trigger are the
// hold control during a run; in a menu (anything covering the run or the start screen) the
// D-pad moves a visible focus between the buttons and A clicks the focused one; Start presses
// the pause button; B is back. The keyboard does the same in a menu: the arrow keys move the
// focus, Tab and Shift+Tab step through the buttons in reading order, Enter clicks.
// F11 and Alt+Enter toggle fullscreen.
//
// Back (Escape, the Android back key, B) closes the screen on top when it has a close button
// (tutorial, shop, its pop-up, the game-services screens), presses the pause button during a
// run, and on the start screen asks to leave the game. It never resumes a paused run.
//
// The app's lifecycle: losing focus lets go of everything held and opens the pause menu when
// a run shows the pause button. Only being minimised or hidden (or the system sending the app
// to the background) counts as going to the background: that calls the engine's pause hook
// once, which the reminder listens to; coming back calls it with false.

#include "engine/Input.h"
#include "frontend/sdl/input/EventMoments.h"
#include "frontend/sdl/input/Gamepads.h"
#include "frontend/sdl/input/MenuFocus.h"
#include "frontend/sdl/ui/Letterbox.h"

#include <array>
#include <cstdint>
#include <string_view>

union SDL_Event;

namespace engine {
class UiElement;
class World;
} // namespace engine

namespace zelk::window {

// The scene's action of the in-run pause button, the one Escape, back and losing focus press.
inline constexpr std::string_view pauseButtonAction = "OpenMenuMastah";
// The pause menu's resume button: back clicks it.
inline constexpr std::string_view resumeButtonAction = "CloseMenuMastah";
// The start screen's play button: while it can be clicked, back leaves the game.
inline constexpr std::string_view startButtonAction = "BeginGame";

struct SurfaceSize {
    int windowWidth = 0, windowHeight = 0;     // what mouse events use
    int drawableWidth = 0, drawableHeight = 0; // pixels drawn
};

enum class WindowRequest { None, Quit, ToggleFullscreen };

// F11, or Alt+Enter: the desktop's two fullscreen keys (not repeats).
bool togglesFullscreen(const SDL_Event& event);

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

    // Where the events read next fall in the frame about to run.
    EventMoments& moments() { return moments_; }
    // Where the last key, mouse button or finger that went down was placed in its frame.
    engine::EventTime lastPressTime() const { return lastPressTime_; }

    void setBackground(bool background);
    // Lets go of everything held and presses the pause button when a run shows it (the page
    // does when a phone is turned sideways).
    void pauseRun();
    bool inBackground() const { return background_; }

    // Starts SDL's game controllers (the window does; tests may start SDL themselves).
    bool startGamepads() { return gamepads_.start(); }
    const Gamepads& gamepads() const { return gamepads_; }
    // The button to draw the focus on: while a gamepad or the menu keys are in use and a menu, not
    // a run, is on screen; else null.
    const engine::UiElement* focusedButton();

private:
    // One per group of events; each takes the whole event, as SDL's event types are one union.
    void handleWindowEvent(const SDL_Event& event);
    WindowRequest handleKey(const SDL_Event& event);
    WindowRequest handleGamepadButton(const SDL_Event& event);
    void handleGamepadAxis(const SDL_Event& event);
    void handleGamepadPlug(const SDL_Event& event);
    WindowRequest back();
    void moveFocus(FocusMove direction);
    // A run is being played: no menu covers it.
    bool runOnScreen() const;
    void handleMouseButton(const SDL_Event& event, const SurfaceSize& size);
    void handleFinger(const SDL_Event& event, const SurfaceSize& size);
    void holdKey(unsigned bit, bool down);
    void releaseEverything();
    int fingerSlot(std::int64_t fingerId, bool claim);

    engine::World& world_;
    EventMoments moments_;
    engine::EventTime eventTime_; // of the event being handled
    engine::EventTime lastPressTime_;
    Gamepads gamepads_;
    MenuFocus focus_;
    bool focusInUse_ = false; // a pad or the menu keys, since the last mouse or touch press
    // What holds the control, one bit each: Space, Enter, and per pad A and the right trigger.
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
