#include "frontend/sdl/input/InputMapper.h"

#include "engine/World.h"

#include <SDL.h>
#include <array>
#include <string_view>

namespace zelk::window {

namespace {

constexpr unsigned spaceKey = 1, enterKey = 2;
unsigned padButtonBit(int slot) {
    return 4u << (2 * slot);
}
unsigned padTriggerBit(int slot) {
    return 8u << (2 * slot);
}
unsigned padBits(int slot) {
    return padButtonBit(slot) | padTriggerBit(slot);
}
static_assert(Gamepads::maxPads * 2 + 2 <= 32, "every pad's hold bits fit");

// The right trigger holds once pressed past half way and lets go below a quarter, so a trigger
// resting near a threshold does not flicker.
constexpr int triggerPressed = 16384, triggerReleased = 8192;

// Below this game time scale a menu has stopped the game (it sets 0.0001; resuming starts at
// 0.1 and a run plays on through the ramp).
constexpr float pausedTimeScale = 0.01f;

// The close buttons back presses, whichever of them can be clicked (a covered one cannot).
constexpr std::array<std::string_view, 4> closeActions = {
    "CloseNotEnoughCoinsYo", "CloseGameServicesScreen", "CloseTotalThemeMastah", "CloseTut"};

} // namespace

bool togglesFullscreen(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN || event.key.repeat) {
        return false;
    }
    const SDL_Keycode key = event.key.keysym.sym;
    const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
    return key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER));
}

// A known finger keeps its slot for as long as it is down; a free slot is taken only with `claim`.
// The slot also fixes the UI pointer: slot 2 is pointer 3, as touches start at firstTouchPointer.
int InputMapper::fingerSlot(std::int64_t fingerId, bool claim) {
    for (std::size_t i = 0; i < fingers_.size(); ++i) {
        if (fingers_[i].active && fingers_[i].id == fingerId) {
            return static_cast<int>(i);
        }
    }
    if (!claim) {
        return -1;
    }
    for (std::size_t i = 0; i < fingers_.size(); ++i) {
        if (!fingers_[i].active) {
            fingers_[i] = {};
            fingers_[i].id = fingerId;
            fingers_[i].active = true;
            return static_cast<int>(i);
        }
    }
    return -1; // more fingers than we follow: ignore the extra ones
}

void InputMapper::holdKey(unsigned bit, bool down) {
    const bool wasDown = holdKeys_ != 0;
    holdKeys_ = down ? (holdKeys_ | bit) : (holdKeys_ & ~bit);
    if (!wasDown && holdKeys_ != 0) {
        holdPressed_ = world_.ui().pressHoldControl(engine::UiSystem::keyboardPointer, eventTime_);
    } else if (wasDown && holdKeys_ == 0 && holdPressed_) {
        world_.ui().releaseHoldControl(engine::UiSystem::keyboardPointer, eventTime_);
        holdPressed_ = false;
    }
}

// Clears the held state as well as sending the releases, so a key, button or finger that comes up
// later finds nothing down and is not released twice.
void InputMapper::releaseEverything() {
    if (holdPressed_) {
        world_.ui().releaseHoldControl(engine::UiSystem::keyboardPointer);
        holdPressed_ = false;
    }
    holdKeys_ = 0;
    if (mouseDown_) {
        world_.ui().pointerUp(mousePointer, -1, -1); // released away from every button
        mouseDown_ = false;
    }
    for (std::size_t i = 0; i < fingers_.size(); ++i) {
        if (fingers_[i].active && fingers_[i].pressed) {
            world_.ui().pointerUp(firstTouchPointer + static_cast<int>(i), -1, -1);
        }
        fingers_[i] = {};
    }
}

void InputMapper::pauseRun() {
    releaseEverything();
    world_.ui().clickAction(pauseButtonAction); // only there during a run
}

void InputMapper::setBackground(bool background) {
    if (background == background_) {
        return;
    }
    background_ = background;
    if (background) {
        pauseRun();
        world_.appPause(true);
    } else {
        world_.appPause(false);
    }
}

void InputMapper::moveFocus(FocusMove direction) {
    // The first press shows the focus where it is (the screen's main button); the next ones move
    // it.
    if (focusInUse_) {
        focus_.move(world_.ui(), direction);
    }
    focusInUse_ = true;
}

WindowRequest InputMapper::back() {
    engine::UiSystem& ui = world_.ui();
    for (std::string_view close : closeActions) {
        if (ui.clickAction(close)) {
            return WindowRequest::None;
        }
    }
    // In the pause menu back resumes. On the start screen it leaves the game, though the pause
    // button is shown there too; in a run it pauses.
    if (ui.clickAction(resumeButtonAction)) {
        return WindowRequest::None;
    }
    if (ui.findShownButton(startButtonAction)) {
        return WindowRequest::Quit;
    }
    ui.clickAction(pauseButtonAction);
    return WindowRequest::None;
}

bool InputMapper::runOnScreen() const {
    // The pause and game-over menus all but stop the game from the moment they open, while
    // their window is still sliding in (a press beside it still reaches the hold control).
    if (world_.time().timeScale < pausedTimeScale) {
        return false;
    }
    // Otherwise the hold control covers the screen during a run, and any other screen (shop,
    // tutorial, an overlay) covers its middle.
    const engine::UiElement* middle =
        world_.ui().hitTest(engine::referenceWidth / 2, engine::referenceHeight / 2);
    return middle && middle->kind == engine::UiKind::HoldControl;
}

const engine::UiElement* InputMapper::focusedButton() {
    if (!focusInUse_ || runOnScreen()) {
        return nullptr;
    }
    return focus_.focused(world_.ui());
}

WindowRequest InputMapper::handle(const SDL_Event& event, const SurfaceSize& size) {
    eventTime_ = moments_.momentOf(event.common.timestamp);
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_FINGERDOWN ||
        (event.type == SDL_KEYDOWN && !event.key.repeat)) {
        lastPressTime_ = eventTime_;
    }
    switch (event.type) {
    case SDL_QUIT:
        return WindowRequest::Quit;
    case SDL_APP_WILLENTERBACKGROUND:
        setBackground(true);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        setBackground(false);
        break;
    case SDL_WINDOWEVENT:
        handleWindowEvent(event);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return handleKey(event);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        handleMouseButton(event, size);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        handleFinger(event, size);
        break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        handleGamepadPlug(event);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        return handleGamepadButton(event);
    case SDL_CONTROLLERAXISMOTION:
        handleGamepadAxis(event);
        break;
    default:
        break;
    }
    return WindowRequest::None;
}

void InputMapper::handleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        pauseRun(); // switching windows pauses, but is not going to the background
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        setBackground(true);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED: // a maximised window comes back from the dock maximised
        setBackground(false);
        break;
    default:
        break;
    }
}

WindowRequest InputMapper::handleKey(const SDL_Event& event) {
    const bool down = event.type == SDL_KEYDOWN;
    if (down && event.key.repeat) {
        return WindowRequest::None;
    }
    if (down && togglesFullscreen(event)) {
        return WindowRequest::ToggleFullscreen;
    }
    const bool inMenu = !runOnScreen();
    switch (event.key.keysym.sym) {
    case SDLK_SPACE:
    case SDLK_RETURN:
    case SDLK_KP_ENTER: {
        // In a menu Space and Enter click the focused button (PLAY on the start screen, RESTART
        // on the game-over panel once it takes presses), as A does; during a run they hold.
        const unsigned bit = event.key.keysym.sym == SDLK_SPACE ? spaceKey : enterKey;
        if (down && inMenu) {
            focusInUse_ = true;
            focus_.activate(world_.ui());
        } else {
            holdKey(bit, down);
        }
        break;
    }
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_LEFT:
    case SDLK_RIGHT:
        if (down && inMenu) {
            const SDL_Keycode k = event.key.keysym.sym;
            moveFocus(k == SDLK_UP     ? FocusMove::Up
                      : k == SDLK_DOWN ? FocusMove::Down
                      : k == SDLK_LEFT ? FocusMove::Left
                                       : FocusMove::Right);
        }
        break;
    case SDLK_TAB:
        if (down && inMenu) {
            // The first press shows the focus where it is; the next ones move it.
            if (focusInUse_) {
                focus_.step(world_.ui(), (event.key.keysym.mod & KMOD_SHIFT) != 0);
            }
            focusInUse_ = true;
        }
        break;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        if (down) {
            return back();
        }
        break;
    default:
        break;
    }
    return WindowRequest::None;
}

void InputMapper::handleGamepadPlug(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        gamepads_.open(event.cdevice.which);
        return;
    }
    const int slot = gamepads_.close(event.cdevice.which);
    if (slot >= 0 && (holdKeys_ & padBits(slot)) != 0) {
        // Pulled out while holding: let go, as if its buttons came up.
        holdKey(padBits(slot), false);
    }
}

WindowRequest InputMapper::handleGamepadButton(const SDL_Event& event) {
    const int slot = gamepads_.slotOf(event.cbutton.which);
    if (slot < 0) {
        return WindowRequest::None;
    }
    const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
    if (down) {
        focusInUse_ = true;
    }
    engine::UiSystem& ui = world_.ui();
    const bool inRun = runOnScreen();
    switch (event.cbutton.button) {
    case SDL_CONTROLLER_BUTTON_A:
        if (!down) {
            holdKey(padButtonBit(slot), false);
        } else if (inRun) {
            holdKey(padButtonBit(slot), true);
        } else {
            focus_.activate(ui); // in a menu A clicks; its release holds nothing
        }
        break;
    case SDL_CONTROLLER_BUTTON_B:
        if (down) {
            return back();
        }
        break;
    case SDL_CONTROLLER_BUTTON_START:
        if (down) {
            ui.clickAction(pauseButtonAction);
        }
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        if (down && !inRun) {
            const auto b = event.cbutton.button;
            moveFocus(b == SDL_CONTROLLER_BUTTON_DPAD_UP     ? FocusMove::Up
                      : b == SDL_CONTROLLER_BUTTON_DPAD_DOWN ? FocusMove::Down
                      : b == SDL_CONTROLLER_BUTTON_DPAD_LEFT ? FocusMove::Left
                                                             : FocusMove::Right);
        }
        break;
    default:
        break;
    }
    return WindowRequest::None;
}

void InputMapper::handleGamepadAxis(const SDL_Event& event) {
    if (event.caxis.axis != SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        return;
    }
    const int slot = gamepads_.slotOf(event.caxis.which);
    if (slot < 0) {
        return;
    }
    const bool held = (holdKeys_ & padTriggerBit(slot)) != 0;
    if (!held && event.caxis.value >= triggerPressed && runOnScreen()) {
        focusInUse_ = true;
        holdKey(padTriggerBit(slot), true);
    } else if (held && event.caxis.value < triggerReleased) {
        holdKey(padTriggerBit(slot), false);
    }
}

void InputMapper::handleMouseButton(const SDL_Event& event, const SurfaceSize& size) {
    if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID) {
        return; // touches arrive as finger events too
    }
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        focusInUse_ = false; // the focus is for pads; a mouse player sees none
    }
    const Point drawn = windowToDrawable(
        static_cast<float>(event.button.x), static_cast<float>(event.button.y), size.windowWidth,
        size.windowHeight, size.drawableWidth, size.drawableHeight);
    const Point p =
        Letterbox::fit(size.drawableWidth, size.drawableHeight).toReference(drawn.x, drawn.y);
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        world_.ui().pointerDown(mousePointer, p.x, p.y, eventTime_);
        mouseDown_ = true;
    } else if (mouseDown_) {
        world_.ui().pointerUp(mousePointer, p.x, p.y, eventTime_);
        mouseDown_ = false;
    }
}

void InputMapper::handleFinger(const SDL_Event& event, const SurfaceSize& size) {
    const int slot = fingerSlot(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
    if (slot < 0) {
        return;
    }
    Finger& f = fingers_[static_cast<std::size_t>(slot)];
    const float px = event.tfinger.x * static_cast<float>(size.drawableWidth);
    const float py = event.tfinger.y * static_cast<float>(size.drawableHeight);
    const Point ref = Letterbox::fit(size.drawableWidth, size.drawableHeight).toReference(px, py);
    if (event.type == SDL_FINGERDOWN) {
        focusInUse_ = false;
        f.x = f.lastX = px;
        f.y = f.lastY = py;
        f.pressed = true;
        world_.ui().pointerDown(firstTouchPointer + slot, ref.x, ref.y, eventTime_);
    } else if (event.type == SDL_FINGERMOTION) {
        f.x = px;
        f.y = py;
    } else {
        if (f.pressed) {
            world_.ui().pointerUp(firstTouchPointer + slot, ref.x, ref.y, eventTime_);
        }
        f = {};
    }
}

void InputMapper::publishTouches() {
    std::size_t count = 0;
    for (std::size_t i = 0; i < fingers_.size(); ++i) {
        Finger& f = fingers_[i];
        if (!f.active) {
            continue;
        }
        // Active fingers are packed to the front, each with its slot number: slots 0 and 2 fill
        // entries 0 and 1. A finger last published at x 100 that moved to 110 and then 125 reports
        // a movement of 25, and the next frame measures from 125.
        touches_[count++] = {static_cast<int>(i), f.x, f.y, f.x - f.lastX, f.y - f.lastY};
        f.lastX = f.x;
        f.lastY = f.y;
    }
    world_.input().setTouches(touches_.data(), count);
}

} // namespace zelk::window
