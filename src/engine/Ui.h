#pragma once
// The UI model: rectangles in a fixed portrait reference resolution, owned by scene objects.
// An element is shown while its object is active in the hierarchy. Draw order is canvas sort
// order, then depth-first creation order within a canvas; later elements cover earlier ones.
// Hit testing finds the topmost shown element that takes pointer input at a point inside the
// view, so a hidden, covered or off-screen button cannot be clicked, whether the pointer is a
// mouse, a finger or the headless console; a shown modal window takes the presses outside it.
//
// Buttons click on release over the same button. The hold control presses on pointer down and
// releases on pointer up wherever the pointer is then. Pointer events are queued by the front
// end and handled in the next frame: in its input phase, or, for a press or release of the hold
// control that carries the moment it was made, just before the first fixed step of the frame
// whose moment is at or after it (see EventTime).

#include "engine/BlockPool.h"
#include "engine/InputObserver.h"
#include "engine/Math.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class World;

inline constexpr float referenceWidth = 1080;
inline constexpr float referenceHeight = 1920;

enum class UiKind { Canvas, Panel, Image, Text, Button, HoldControl, Slider };
enum class TextAlign { Left, Centre, Right };

struct UiRect {
    float x = 0, y = 0, w = 0, h = 0; // top-left origin, y down, relative to the parent element
    bool contains(float px, float py) const {
        return px >= x && px < x + w && py >= y && py < y + h;
    }
};

class UiElement {
public:
    ENGINE_BLOCK_POOLED
    UiKind kind = UiKind::Panel;
    UiRect rect;
    Colour colour{1, 1, 1, 1}; // panel/image tint, text colour, button face
    bool raycastTarget = true; // takes pointer input (and so covers what lies beneath)
    // A window that, while shown, takes every press outside it too: nothing drawn beneath it
    // can be pressed (what is drawn over it still can).
    bool modal = false;
    // Drawn over the game but no obstacle to it: a press on it reaches a hold control shown
    // beneath (an ad banner over a run); with none beneath, it takes the press itself.
    bool passesPressesToHoldControl = false;
    int sortOrder = 0; // canvases only

    // Images and buttons: the picture drawn (a name the front end knows; empty: a plain rect).
    std::string_view sprite;
    // Text labels (and button captions).
    std::string text;
    float fontSize = 48;
    TextAlign align = TextAlign::Centre;
    Colour textColour{1, 1, 1, 1};

    // Buttons: the operation the scene bound, by name (what `click NAME` looks for).
    std::string_view action;
    std::function<void()> onClick;
    bool interactable = true;

    // Hold control.
    std::function<void()> onPress;
    std::function<void()> onRelease;

    // Slider: writes are clamped to the range.
    float minValue = 0, maxValue = 1;
    float value() const { return value_; }
    void setValue(float v) { value_ = v < minValue ? minValue : (v > maxValue ? maxValue : v); }

    GameObject& gameObject() const { return *object_; }
    // The rectangle in reference coordinates, with the animation offset of the object and its
    // parents (an element of no object is where its rectangle says).
    UiRect absoluteRect() const;

private:
    friend class GameObject;
    GameObject* object_ = nullptr;
    float value_ = 0;
};

// When a queued event reaches its control. A frame's fixed steps stand for the stretch of real
// time since the frame before (each step for the moment its game time ends, mapped back onto
// the stretch through the frame's time scale); an event made at a moment of that stretch is
// handed to the hold control just before the first step whose moment is at or after it, and
// one that falls after the frame's last step in the input phase. Events go over in the order
// they were queued: a click, or an event with no moment, holds back those behind it until the
// input phase, so a release never overtakes its press.
struct EventTime {
    enum Kind : std::uint8_t {
        InputPhase, // the frame's input phase, after all its fixed steps
        Moment,     // `value` microseconds into the next frame's stretch of real time
        BeforeStep, // just before the next frame's `value`-th fixed step (from 1): a recording
    };
    Kind kind = InputPhase;
    std::int64_t value = 0;

    static EventTime at(std::int64_t micros) { return {Moment, micros < 0 ? 0 : micros}; }
    static EventTime beforeStep(std::uint32_t step) {
        return step == 0 ? EventTime{} : EventTime{BeforeStep, step};
    }
    // Whether it is due before the `step`-th fixed step, whose moment is `stepMicros`.
    bool dueBefore(std::uint32_t step, std::int64_t stepMicros) const {
        return (kind == Moment && value <= stepMicros) ||
               (kind == BeforeStep && value <= static_cast<std::int64_t>(step));
    }
};

struct PointerEvent {
    // Operation: a recorded press, release or click played back by control, not by place.
    enum Kind { Down, Up, Operation } kind;
    int pointer;
    float x, y; // reference coordinates
    // Set for clicks on a named control: the press only counts if that control is still the
    // one on top there when the event is handled (the screen may have changed since).
    const UiElement* target = nullptr;
    UiOperation operation{UiOperation::Press, {}};
    EventTime time;
};

class UiSystem {
public:
    static constexpr int keyboardPointer = 100; // Space/Enter acting as the hold control
    static constexpr int consolePointer = 101;
    // The console's and the built-in player's hold (console/ConsolePointers.h says why apart).
    static constexpr int consoleHoldPointer = consolePointer + 1;

    explicit UiSystem(World& world);

    // Queued for the next frame (see EventTime for when in it).
    void pointerDown(int pointer, float x, float y, EventTime time = {});
    void pointerUp(int pointer, float x, float y, EventTime time = {});
    // Press/release the shown hold control at its centre, through hit testing. False when no
    // hold control is shown and uncovered.
    bool pressHoldControl(int pointer, EventTime time = {});
    // Whether pressHoldControl would find a hold control to press now.
    bool holdControlShown() const {
        float x, y;
        return shownHoldControl(x, y) != nullptr;
    }
    void releaseHoldControl(int pointer, EventTime time = {});
    // Queues a click on the shown, uncovered, on-screen button whose action is `action`; false
    // if none.
    bool clickAction(std::string_view action);
    // Queues a press, release or click as a recording saw it reach its control: a press goes to
    // the shown hold control, a release to the one last pressed so, a click to the shown button
    // of that action (each if there is one then). The action must outlive the input phase.
    void queueOperation(const UiOperation& operation, EventTime time = {});

    UiElement* hitTest(float x, float y) const;
    // Every shown element in draw order (rebuilt on demand; a front end draws from it).
    const std::vector<UiElement*>& drawList() const;
    UiElement* findShownButton(std::string_view action) const;
    // The actions of the buttons a click would reach now, in draw order: each shown button
    // that clickAction would find for its own action.
    std::vector<std::string> clickableActions() const;

    // Just before the frame's `step`-th fixed step (from 1), whose moment is `stepMicros` into
    // the frame's stretch (to the microsecond, as frame lengths are): hands over the queued presses
    // and releases of the hold control that are due by then, in order, stopping at the first event
    // that is not (still ahead, untimed, or anything but the hold control's). True when it handed
    // any over.
    bool handOverBeforeStep(std::uint32_t step, std::int64_t stepMicros);
    // The input phase: every queued event not handed over before a step.
    void processEvents();
    // Forgets every element, and the click listener (it belongs to the scene).
    void clear();

    // Told of every button click just before its action runs (the scene plays the click sound
    // here). Presentation only: it must not change game state (the world is locked while it
    // runs: no object is created or removed, no scene loaded).
    std::function<void(const UiElement&)> clickListener;
    // Forgets the elements of objects being removed (flagged for removal).
    void forgetRemovedObjects();
    // Forgets one element (its object is getting another); a click queued for it is dropped.
    void forgetElement(const UiElement& element);
    // Once per element, however often called (a kept element at each scene load).
    void registerElement(UiElement& element);
    // An element just made, which no list can hold yet: added without looking.
    void registerNewElement(UiElement& element) { elements_.push_back(&element); }

private:
    void collect(GameObject& object, std::vector<UiElement*>& out) const;
    static UiElement* topmostIn(const std::vector<UiElement*>& list, float x, float y);
    // A point of `element` where it is on top in `list`, if there is one.
    static bool uncoveredPoint(const std::vector<UiElement*>& list, const UiElement& element,
                               float& x, float& y);
    // The first shown element that is `wanted` and on top somewhere, with that point. The draw
    // list is built once for the whole search.
    template <class Wanted> UiElement* findReachable(float& x, float& y, Wanted wanted) const {
        const auto& list = drawList();
        for (UiElement* e : list) {
            if (wanted(*e) && uncoveredPoint(list, *e, x, y)) {
                return e;
            }
        }
        return nullptr;
    }
    UiElement* findShownButton(std::string_view action, float& x, float& y) const;
    UiElement* shownHoldControl(float& x, float& y) const;

    World& world_;
    std::vector<UiElement*> elements_; // every element, shown or not
    mutable std::vector<UiElement*> drawList_;
    mutable std::vector<GameObject*> canvases_;
    std::vector<PointerEvent> events_;
    std::vector<PointerEvent> processing_;
    struct Capture {
        int pointer = -1;
        UiElement* hold = nullptr;
        UiElement* button = nullptr;
    };
    std::array<Capture, 8> captures_{};
    Capture& captureFor(int pointer);
    // Whether `event` presses or releases the hold control (and nothing else) if handled now.
    bool holdControlEvent(const PointerEvent& event) const;
    void handle(const PointerEvent& event);
    void playOperation(const UiOperation& operation);
    void observe(UiOperation::Kind kind, std::string_view action = {});
    UiElement* playedHold_ = nullptr;
    std::size_t handedOver_ = 0;    // events_ before this went over before a fixed step
    std::uint32_t handingStep_ = 0; // the step being handed to, 0 in the input phase
};

} // namespace engine
