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
// end and handled in the input phase of the next frame.

#include "engine/BlockPool.h"
#include "engine/InputObserver.h"
#include "engine/Math.h"

#include <array>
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

struct PointerEvent {
    // Operation: a recorded press, release or click played back by control, not by place.
    enum Kind { Down, Up, Operation } kind;
    int pointer;
    float x, y; // reference coordinates
    // Set for clicks on a named control: the press only counts if that control is still the
    // one on top there when the event is handled (the screen may have changed since).
    const UiElement* target = nullptr;
    UiOperation operation{UiOperation::Press, {}};
};

class UiSystem {
public:
    static constexpr int keyboardPointer = 100; // Space/Enter acting as the hold control
    static constexpr int consolePointer = 101;

    explicit UiSystem(World& world);

    // Queued for the next input phase.
    void pointerDown(int pointer, float x, float y);
    void pointerUp(int pointer, float x, float y);
    // Press/release the shown hold control at its centre, through hit testing. False when no
    // hold control is shown and uncovered.
    bool pressHoldControl(int pointer);
    void releaseHoldControl(int pointer);
    // Queues a click on the shown, uncovered, on-screen button whose action is `action`; false
    // if none.
    bool clickAction(std::string_view action);
    // Queues a press, release or click as a recording saw it reach its control: a press goes to
    // the shown hold control, a release to the one last pressed so, a click to the shown button
    // of that action (each if there is one then). The action must outlive the input phase.
    void queueOperation(const UiOperation& operation);

    UiElement* hitTest(float x, float y) const;
    // Every shown element in draw order (rebuilt on demand; a front end draws from it).
    const std::vector<UiElement*>& drawList() const;
    UiElement* findShownButton(std::string_view action) const;
    // The actions of the buttons a click would reach now, in draw order: each shown button
    // that clickAction would find for its own action.
    std::vector<std::string> clickableActions() const;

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
    void registerElement(UiElement& element);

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
    void playOperation(const UiOperation& operation);
    void observe(UiOperation::Kind kind, std::string_view action = {});
    UiElement* playedHold_ = nullptr;
};

} // namespace engine
