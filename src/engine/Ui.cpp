/*
 * Turns queued pointer events into presses, releases and clicks on the shown elements, and works
 * out which elements are shown and in what order. Presses, releases and clicks are queued first;
 * hold control events that are due go over before a fixed step, the rest in the input phase, and
 * both paths end in the same handler. Hit tests and searches rebuild the draw list from the active
 * canvases and read it from back to front of the list, topmost first. Handlers may remove elements
 * while events are being handled, so every stored element pointer has to be cleared or retargeted
 * before its element goes.
 */
#include "engine/Ui.h"

#include "engine/World.h"

#include <algorithm>
#include <utility>

namespace engine {

// Adds up positions along the parent chain: a button at (40, 10) in a panel at (100, 200) lands at
// (140, 210). A parent without an element adds nothing, not even its animation offset. Width and
// height stay as they are.
UiRect UiElement::absoluteRect() const {
    UiRect r = rect;
    if (!object_) {
        return r; // an element of no object (a front end's own overlay): placed as it is
    }
    r.x += object_->animationOffset().x;
    r.y += object_->animationOffset().y;
    for (GameObject* p = object_->parent(); p; p = p->parent()) {
        if (const UiElement* parent = p->ui()) {
            r.x += parent->rect.x + p->animationOffset().x;
            r.y += parent->rect.y + p->animationOffset().y;
        }
    }
    return r;
}

UiSystem::UiSystem(World& world) : world_(world) {
    // Clearing a vector keeps its room, so rebuilding the lists each time allocates only once they
    // outgrow these sizes.
    elements_.reserve(512);
    drawList_.reserve(512);
    canvases_.reserve(16);
    events_.reserve(64);
    processing_.reserve(64);
}

// A canvas listed twice would have its whole tree collected, and so drawn, twice.
void UiSystem::registerElement(UiElement& element) {
    if (std::find(elements_.begin(), elements_.end(), &element) == elements_.end()) {
        elements_.push_back(&element);
    }
}

namespace {

// Where a queued click for an element that is going away points instead: the stand-in is never
// hit, so the click is dropped, and a new element made at the freed address cannot take it.
// Retargeted, not erased: forgetting may run from a click action while the events are handled.
const UiElement gone;

} // namespace

// Reads the flag through each element's object, so it must run while the flagged objects still
// exist.
void UiSystem::forgetRemovedObjects() {
    auto removed = [](const UiElement* e) {
        return e && e != &gone && e->gameObject().pendingRemoval();
    };
    elements_.erase(std::remove_if(elements_.begin(), elements_.end(), removed), elements_.end());
    for (auto& capture : captures_) {
        if (removed(capture.hold) || removed(capture.button)) {
            capture = {};
        }
    }
    if (removed(playedHold_)) {
        playedHold_ = nullptr;
    }
    // Both queues matter: during the input phase the events still to be handled sit in
    // processing_, while new ones gather in events_.
    for (auto* list : {&events_, &processing_}) {
        for (PointerEvent& event : *list) {
            if (removed(event.target)) {
                event.target = &gone;
            }
        }
    }
}

void UiSystem::forgetElement(const UiElement& element) {
    elements_.erase(std::remove(elements_.begin(), elements_.end(), &element), elements_.end());
    for (auto& capture : captures_) {
        if (capture.hold == &element || capture.button == &element) {
            capture = {};
        }
    }
    if (playedHold_ == &element) {
        playedHold_ = nullptr;
    }
    for (auto* list : {&events_, &processing_}) {
        for (PointerEvent& event : *list) {
            if (event.target == &element) {
                event.target = &gone;
            }
        }
    }
}

void UiSystem::clear() {
    elements_.clear();
    drawList_.clear();
    events_.clear();
    // This is an index into events_, so it must return to 0 whenever that list is emptied.
    handedOver_ = 0;
    captures_.fill({});
    playedHold_ = nullptr;
    clickListener = nullptr;
}

// Adds an object's element before those of its children, so children cover their parent. An
// inactive object cuts off its whole subtree.
void UiSystem::collect(GameObject& object, std::vector<UiElement*>& out) const {
    if (!object.activeInHierarchy()) {
        return;
    }
    if (UiElement* e = object.ui()) {
        out.push_back(e);
    }
    for (GameObject* child : object.children()) {
        collect(*child, out);
    }
}

// The result is a shared member that the next call rebuilds, and hit tests call this too: copy it
// before doing either inside a loop over it.
const std::vector<UiElement*>& UiSystem::drawList() const {
    canvases_.clear();
    for (UiElement* e : elements_) {
        if (e->kind == UiKind::Canvas && e->gameObject().activeInHierarchy()) {
            canvases_.push_back(&e->gameObject());
        }
    }
    // Insertion sort: stable, allocation-free, and there are only a handful of canvases.
    for (std::size_t i = 1; i < canvases_.size(); ++i) {
        GameObject* canvas = canvases_[i];
        std::size_t j = i;
        // Only a strictly greater order moves up, so equal canvases keep their listed order:
        // orders 5, 0, 5 become 0, 5, 5 with the first 5 still ahead of the second.
        for (; j > 0 && canvases_[j - 1]->ui()->sortOrder > canvas->ui()->sortOrder; --j) {
            canvases_[j] = canvases_[j - 1];
        }
        canvases_[j] = canvas;
    }
    drawList_.clear();
    for (GameObject* canvas : canvases_) {
        collect(*canvas, drawList_);
    }
    return drawList_;
}

UiElement* UiSystem::topmostIn(const std::vector<UiElement*>& list, float x, float y) {
    if (!UiRect{0, 0, referenceWidth, referenceHeight}.contains(x, y)) {
        return nullptr; // no finger presses outside the view
    }
    UiElement* passing = nullptr; // the topmost element that lets presses reach a hold control
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        UiElement* e = *it;
        if (e->kind == UiKind::Canvas) {
            continue;
        }
        const bool inside = e->absoluteRect().contains(x, y);
        if (inside && e->raycastTarget) {
            // With a passing element already found, the next target beneath settles it. A banner
            // straight over the hold control yields the hold control; a banner over a button over
            // the hold control yields the banner.
            if (passing) {
                return e->kind == UiKind::HoldControl ? e : passing;
            }
            if (!e->passesPressesToHoldControl) {
                return e;
            }
            passing = e;
            continue;
        }
        if (e->modal && !inside) {
            return passing; // its children come later in draw order: they were tried already
        }
    }
    return passing;
}

UiElement* UiSystem::hitTest(float x, float y) const {
    return topmostIn(drawList(), x, y);
}

// Tries at most 25 points and writes x and y only on success. For an element at x 100 and 200
// wide, the columns tried are 200, 120, 160, 240 and 280.
bool UiSystem::uncoveredPoint(const std::vector<UiElement*>& list, const UiElement& element,
                              float& x, float& y) {
    // The centre first, then a grid over the element: a control is reachable wherever some
    // part of it is on top.
    const UiRect r = element.absoluteRect();
    static constexpr float fractions[] = {0.5f, 0.1f, 0.3f, 0.7f, 0.9f};
    for (float fy : fractions) {
        for (float fx : fractions) {
            const float px = r.x + r.w * fx, py = r.y + r.h * fy;
            if (topmostIn(list, px, py) == &element) {
                x = px;
                y = py;
                return true;
            }
        }
    }
    return false;
}

UiElement* UiSystem::findShownButton(std::string_view action, float& x, float& y) const {
    return findReachable(x, y, [action](const UiElement& e) {
        return e.kind == UiKind::Button && e.action == action && e.interactable;
    });
}

UiElement* UiSystem::findShownButton(std::string_view action) const {
    float x, y;
    return findShownButton(action, x, y);
}

std::vector<std::string> UiSystem::clickableActions() const {
    std::vector<std::string> actions;
    // A copy: findShownButton rebuilds the draw list.
    const std::vector<UiElement*> shown = drawList();
    for (const UiElement* element : shown) {
        // Of several buttons sharing an action, only the first reachable one in draw order passes,
        // as that is the one a click by name would get.
        if (element->kind == UiKind::Button && !element->action.empty() &&
            findShownButton(element->action) == element) {
            actions.emplace_back(element->action);
        }
    }
    return actions;
}

UiElement* UiSystem::shownHoldControl(float& x, float& y) const {
    return findReachable(x, y, [](const UiElement& e) { return e.kind == UiKind::HoldControl; });
}

void UiSystem::pointerDown(int pointer, float x, float y, EventTime time) {
    events_.push_back({PointerEvent::Down, pointer, x, y});
    events_.back().time = time;
}

void UiSystem::pointerUp(int pointer, float x, float y, EventTime time) {
    events_.push_back({PointerEvent::Up, pointer, x, y});
    events_.back().time = time;
}

bool UiSystem::pressHoldControl(int pointer, EventTime time) {
    float x, y;
    UiElement* hold = shownHoldControl(x, y);
    if (!hold) {
        return false;
    }
    // Carries the control as target, so the press is dropped if something else is on top at that
    // point when it is handled.
    events_.push_back({PointerEvent::Down, pointer, x, y, hold});
    events_.back().time = time;
    return true;
}

void UiSystem::releaseHoldControl(int pointer, EventTime time) {
    // The point lies outside the view, so this release cannot click a button; letting go of a hold
    // ignores the position.
    pointerUp(pointer, -1, -1, time);
}

bool UiSystem::clickAction(std::string_view action) {
    float x, y;
    UiElement* button = findShownButton(action, x, y);
    if (!button) {
        return false;
    }
    // Both events carry no moment, so they wait for the input phase and hold back whatever is
    // queued behind them. The shared point lets the release find the button the press captured.
    events_.push_back({PointerEvent::Down, UiSystem::consolePointer, x, y, button});
    events_.push_back({PointerEvent::Up, UiSystem::consolePointer, x, y, button});
    return true;
}

// A pointer of -1 marks a free slot. A pointer takes one at its first event and gives it back when
// it comes up.
UiSystem::Capture& UiSystem::captureFor(int pointer) {
    for (auto& c : captures_) {
        if (c.pointer == pointer) {
            return c;
        }
    }
    for (auto& c : captures_) {
        if (c.pointer == -1) {
            c.pointer = pointer;
            return c;
        }
    }
    captures_[0] = {};
    captures_[0].pointer = pointer;
    return captures_[0];
}

bool UiSystem::holdControlEvent(const PointerEvent& event) const {
    switch (event.kind) {
    case PointerEvent::Operation:
        return event.operation.kind != UiOperation::Click;
    case PointerEvent::Down: {
        const UiElement* hit = hitTest(event.x, event.y);
        // The same test the handler makes on a press, so an event let through early lands on the
        // hold control and nothing else.
        return hit && hit->kind == UiKind::HoldControl && (!event.target || hit == event.target);
    }
    case PointerEvent::Up:
        // A release goes early unless it may click a button the pointer went down on.
        for (const Capture& c : captures_) {
            if (c.pointer == event.pointer) {
                return c.button == nullptr;
            }
        }
        return true;
    }
    return false;
}

// Takes events from the front of the queue and stops at the first that must wait. With steps at
// 20000 and 40000 microseconds, a press at 15000 goes before step 1 and one at 25000 before step
// 2.
bool UiSystem::handOverBeforeStep(std::uint32_t step, std::int64_t stepMicros) {
    const std::size_t first = handedOver_;
    handingStep_ = step;
    while (handedOver_ < events_.size()) {
        // A copy: a handler may queue more events.
        const PointerEvent event = events_[handedOver_];
        if (!event.time.dueBefore(step, stepMicros) || !holdControlEvent(event)) {
            break;
        }
        // Counted before handling: if the handler calls clear(), the count is reset to 0, and
        // adding to it afterwards would make the input phase skip the next event queued.
        ++handedOver_;
        handle(event);
    }
    handingStep_ = 0;
    return handedOver_ != first;
}

void UiSystem::processEvents() {
    // Reset before any handler runs, because the index will refer to the fresh events_ from here
    // on.
    const std::size_t first = std::exchange(handedOver_, 0);
    if (events_.size() == first) {
        events_.clear();
        return;
    }
    // Events queued by a handler land in the now empty events_ and wait for a later pass, so this
    // loop cannot feed itself.
    processing_.swap(events_);
    for (std::size_t i = first; i < processing_.size(); ++i) {
        handle(processing_[i]);
    }
    processing_.clear();
}

void UiSystem::handle(const PointerEvent& event) {
    if (event.kind == PointerEvent::Operation) {
        playOperation(event.operation);
        return;
    }
    Capture& capture = captureFor(event.pointer);
    if (event.kind == PointerEvent::Down) {
        // A pointer that goes down again without coming up (its release was lost, or a
        // click reused it) lets go of what it held first, so no hold is left on forever.
        if (UiElement* held = std::exchange(capture.hold, nullptr); held && held->onRelease) {
            observe(UiOperation::Release);
            held->onRelease();
        }
        capture.button = nullptr;
        UiElement* hit = hitTest(event.x, event.y);
        if (!hit || (event.target && hit != event.target)) {
            // The pointer now holds neither control nor button, so its release will do nothing.
            return;
        }
        if (hit->kind == UiKind::HoldControl) {
            // Stored before onPress runs, so that a handler which removes the control also gets
            // this pointer cleared.
            capture.hold = hit;
            if (hit->onPress) {
                observe(UiOperation::Press);
                hit->onPress();
            }
        } else if (hit->kind == UiKind::Button && hit->interactable) {
            capture.button = hit;
        }
        return;
    }
    UiElement* hold = capture.hold;
    UiElement* button = capture.button;
    // Emptied before the callbacks, which may themselves change the captures. A press sets only
    // one of hold and button, so one release cannot both let go and click.
    capture = {};
    if (hold && hold->onRelease) {
        observe(UiOperation::Release);
        hold->onRelease();
    }
    // Tests again at the release point: sliding off the button, or a window opening over it,
    // cancels the click.
    if (button && hitTest(event.x, event.y) == button && button->interactable && button->onClick) {
        observe(UiOperation::Click, button->action);
        if (clickListener) {
            clickListener(*button);
        }
        button->onClick();
    }
}

void UiSystem::queueOperation(const UiOperation& operation, EventTime time) {
    // The pointer and position are placeholders: operations are branched off before either is
    // read.
    PointerEvent event{PointerEvent::Operation, -1, 0, 0};
    event.operation = operation;
    event.time = time;
    events_.push_back(event);
}

void UiSystem::playOperation(const UiOperation& operation) {
    float x, y;
    switch (operation.kind) {
    case UiOperation::Press:
        if (UiElement* hold = shownHoldControl(x, y); hold && hold->onPress) {
            // Kept apart from the pointer captures, so a played release reaches the control that
            // was pressed even if it has since been hidden or covered.
            playedHold_ = hold;
            observe(UiOperation::Press);
            hold->onPress();
        }
        break;
    case UiOperation::Release:
        if (UiElement* hold = std::exchange(playedHold_, nullptr); hold && hold->onRelease) {
            observe(UiOperation::Release);
            hold->onRelease();
        }
        break;
    case UiOperation::Click:
        // The search already requires the button to be interactable, so only the handler is
        // checked here.
        if (UiElement* button = findShownButton(operation.action, x, y);
            button && button->onClick) {
            observe(UiOperation::Click, button->action);
            if (clickListener) {
                const World::ObserverLock lock(world_);
                clickListener(*button);
            }
            button->onClick();
        }
        break;
    }
}

void UiSystem::observe(UiOperation::Kind kind, std::string_view action) {
    if (InputObserver* observer = world_.inputObserver()) {
        // Held just for the observer's call; it ends before the control's own handler runs.
        const World::ObserverLock lock(world_);
        observer->uiOperation({kind, action, handingStep_});
    }
}

} // namespace engine
