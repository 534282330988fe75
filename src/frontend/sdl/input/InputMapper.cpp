/*
 * Turns SDL events into presses and releases on the world's UI, and remembers what is down so that
 * a release goes out only for a press it knows of. The handle method passes each event to the
 * method for its group; quit and fullscreen wishes go back to the caller. Going to the background
 * lets go of everything held before the world is paused. Finger positions gather during the events
 * and go out in publishTouches, which must run once after them.
 */
#include "frontend/sdl/input/InputMapper.h"

#include "engine/World.h"

#include <SDL.h>

namespace zelk::window {

namespace {
// One bit per key in holdKeys_, so the two keys can be held and let go independently.
constexpr unsigned spaceKey = 1, enterKey = 2;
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

// Only the first key down and the last key up reach the UI. Space down (0 to 1) presses, Enter
// down (1 to 3) and Space up (3 to 2) do nothing, Enter up (2 to 0) releases.
void InputMapper::holdKey(unsigned bit, bool down) {
    const bool wasDown = holdKeys_ != 0;
    holdKeys_ = down ? (holdKeys_ | bit) : (holdKeys_ & ~bit);
    if (!wasDown && holdKeys_ != 0) {
        // The result is kept because a release is sent only if the press was accepted.
        holdPressed_ = world_.ui().pressHoldControl(engine::UiSystem::keyboardPointer);
    } else if (wasDown && holdKeys_ == 0 && holdPressed_) {
        world_.ui().releaseHoldControl(engine::UiSystem::keyboardPointer);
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

void InputMapper::setBackground(bool background) {
    // Losing focus, minimising and hiding can all arrive for one change; only the first gets past
    // here, so the pause hook and the pause button fire once.
    if (background == background_) {
        return;
    }
    background_ = background;
    if (background) {
        releaseEverything();
        world_.appPause(true);
        world_.ui().clickAction(pauseButtonAction); // only there during a run
    } else {
        world_.appPause(false);
    }
}

WindowRequest InputMapper::handle(const SDL_Event& event, const SurfaceSize& size) {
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
    default:
        break;
    }
    return WindowRequest::None;
}

void InputMapper::handleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        setBackground(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
        setBackground(false);
        break;
    default:
        break;
    }
}

WindowRequest InputMapper::handleKey(const SDL_Event& event) {
    const bool down = event.type == SDL_KEYDOWN;
    // A held key repeats its down event, which would otherwise click the pause button or toggle
    // fullscreen again and again.
    if (down && event.key.repeat) {
        return WindowRequest::None;
    }
    switch (event.key.keysym.sym) {
    case SDLK_SPACE:
        holdKey(spaceKey, down);
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        holdKey(enterKey, down);
        break;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        if (down) {
            world_.ui().clickAction(pauseButtonAction);
        }
        break;
    case SDLK_F11:
        if (down) {
            return WindowRequest::ToggleFullscreen;
        }
        break;
    default:
        break;
    }
    return WindowRequest::None;
}

void InputMapper::handleMouseButton(const SDL_Event& event, const SurfaceSize& size) {
    if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID) {
        return; // touches arrive as finger events too
    }
    // Mouse positions come in window units, which differ from pixels on high-density screens, so
    // they are scaled to drawable pixels before the letterbox maps them to reference coordinates.
    const Point drawn = windowToDrawable(
        static_cast<float>(event.button.x), static_cast<float>(event.button.y), size.windowWidth,
        size.windowHeight, size.drawableWidth, size.drawableHeight);
    const Point p =
        Letterbox::fit(size.drawableWidth, size.drawableHeight).toReference(drawn.x, drawn.y);
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        world_.ui().pointerDown(mousePointer, p.x, p.y);
        mouseDown_ = true;
    } else if (mouseDown_) {
        world_.ui().pointerUp(mousePointer, p.x, p.y);
        mouseDown_ = false;
    }
}

void InputMapper::handleFinger(const SDL_Event& event, const SurfaceSize& size) {
    // Only a finger going down may claim a slot; a move or lift of a finger not followed gives -1
    // and is dropped.
    const int slot = fingerSlot(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
    if (slot < 0) {
        return;
    }
    Finger& f = fingers_[static_cast<std::size_t>(slot)];
    // SDL gives finger positions as fractions of the window: 0.5 on a drawable 1080 pixels wide is
    // 540.
    const float px = event.tfinger.x * static_cast<float>(size.drawableWidth);
    const float py = event.tfinger.y * static_cast<float>(size.drawableHeight);
    const Point ref = Letterbox::fit(size.drawableWidth, size.drawableHeight).toReference(px, py);
    if (event.type == SDL_FINGERDOWN) {
        // Starting both positions at the same point keeps the first movement from being measured
        // from 0, 0.
        f.x = f.lastX = px;
        f.y = f.lastY = py;
        f.pressed = true;
        world_.ui().pointerDown(firstTouchPointer + slot, ref.x, ref.y);
    } else if (event.type == SDL_FINGERMOTION) {
        // The last position is left alone, so several moves in one frame add up until
        // publishTouches reads them.
        f.x = px;
        f.y = py;
    } else {
        if (f.pressed) {
            world_.ui().pointerUp(firstTouchPointer + slot, ref.x, ref.y);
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
