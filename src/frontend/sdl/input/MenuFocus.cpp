#include "frontend/sdl/input/MenuFocus.h"

#include "engine/Ui.h"

#include <cmath>

namespace zelk::window {

namespace {

constexpr std::size_t longestAction = 64;
constexpr std::size_t mostButtons = 1024; // the draw list's elements, of which buttons are a part

struct Centre {
    float x, y;
};

Centre centreOf(const engine::UiElement& e) {
    const engine::UiRect r = e.absoluteRect();
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

// Reading order: rows first (centres within a few units count as one row), then columns.
bool readsBefore(const Centre& a, const Centre& b) {
    constexpr float sameRow = 4;
    if (std::abs(a.y - b.y) > sameRow) {
        return a.y < b.y;
    }
    return a.x < b.x;
}

} // namespace

MenuFocus::MenuFocus() {
    action_.reserve(longestAction);
    candidates_.reserve(mostButtons);
}

void MenuFocus::collectCandidates(const engine::UiSystem& ui) {
    // A copy of the draw list: findShownButton rebuilds it.
    const std::vector<engine::UiElement*>& shown = ui.drawList();
    candidates_.assign(shown.begin(), shown.end());
    std::size_t kept = 0;
    for (const engine::UiElement* e : candidates_) {
        // Several buttons may share an action name, and the lookup returns one of them. The rest
        // are dropped, as a stored name could not lead back to them. Kept entries overwrite ones
        // already read, since kept never passes the reading position.
        if (e->kind == engine::UiKind::Button && e->interactable && !e->action.empty() &&
            ui.findShownButton(e->action) == e) {
            candidates_[kept++] = e;
        }
    }
    candidates_.resize(kept);
}

void MenuFocus::focus(const engine::UiElement& button) {
    // A longer name would outgrow the reserved string, so it is not stored and the earlier focus
    // stays.
    if (button.action.size() <= longestAction) {
        action_.assign(button.action);
    }
}

const engine::UiElement* MenuFocus::focused(const engine::UiSystem& ui) {
    if (!action_.empty()) {
        if (const engine::UiElement* e = ui.findShownButton(action_)) {
            return e;
        }
    }
    collectCandidates(ui);
    const engine::UiElement* main = nullptr;
    float largest = -1;
    for (const engine::UiElement* e : candidates_) {
        const float area = e->rect.w * e->rect.h;
        if (area >= largest) { // later in draw order is on top
            largest = area;
            main = e;
        }
    }
    if (main) {
        focus(*main);
    }
    return main;
}

void MenuFocus::move(const engine::UiSystem& ui, FocusMove direction) {
    const engine::UiElement* from = focused(ui);
    if (!from) {
        return;
    }
    // focused returns early while the stored name is still shown, without filling the list, so it
    // is filled here.
    collectCandidates(ui);
    const bool vertical = direction == FocusMove::Up || direction == FocusMove::Down;
    const float sign = direction == FocusMove::Up || direction == FocusMove::Left ? -1.0f : 1.0f;
    const engine::UiRect start = from->absoluteRect();
    const Centre origin = centreOf(*from);
    const engine::UiElement* best = nullptr;
    bool bestInLine = false;
    float bestScore = 0;
    for (const engine::UiElement* e : candidates_) {
        if (e == from) {
            continue;
        }
        const engine::UiRect r = e->absoluteRect();
        const Centre c = centreOf(*e);
        const float along = sign * (vertical ? c.y - origin.y : c.x - origin.x);
        if (along < 1) {
            continue; // not in that direction
        }
        const float across = vertical ? c.x - origin.x : c.y - origin.y;
        // In line: the two overlap across the move, as a row or column of buttons does. Those
        // come first; then the nearest along the move, with the offset across counting less.
        const bool inLine = vertical ? r.x < start.x + start.w && start.x < r.x + r.w
                                     : r.y < start.y + start.h && start.y < r.y + r.h;
        // Between two buttons both in line, or both out of it, 10 along and 30 across scores 1300
        // + 900 = 2200 and beats 14 along and 0 across at 2548.
        const float score = 13 * along * along + across * across;
        if (!best || (inLine && !bestInLine) || (inLine == bestInLine && score < bestScore)) {
            best = e;
            bestInLine = inLine;
            bestScore = score;
        }
    }
    // With nothing on that side the focus stays put; it does not wrap round.
    if (best) {
        focus(*best);
    }
}

void MenuFocus::step(const engine::UiSystem& ui, bool backwards) {
    const engine::UiElement* from = focused(ui);
    if (!from) {
        return;
    }
    collectCandidates(ui);
    const Centre origin = centreOf(*from);
    // The nearest one past the current button in the chosen order, else the farthest back
    // (round from the end), found without sorting.
    const engine::UiElement* next = nullptr;
    const engine::UiElement* wrap = nullptr;
    for (const engine::UiElement* e : candidates_) {
        if (e == from) {
            continue;
        }
        const Centre c = centreOf(*e);
        const auto before = [backwards](const Centre& a, const Centre& b) {
            return backwards ? readsBefore(b, a) : readsBefore(a, b);
        };
        if (before(origin, c)) {
            if (!next || before(c, centreOf(*next))) {
                next = e;
            }
        } else if (!wrap || before(c, centreOf(*wrap))) {
            wrap = e;
        }
    }
    if (const engine::UiElement* to = next ? next : wrap) {
        focus(*to);
    }
}

bool MenuFocus::activate(engine::UiSystem& ui) {
    const engine::UiElement* e = focused(ui);
    return e && ui.clickAction(e->action);
}

} // namespace zelk::window
