#pragma once
// Which button a gamepad's D-pad (or the arrow keys) has picked in a menu, so A (or Enter)
// can click it. The focus is the
// button's action name (buttons come and go with screens and scene reloads; names stay). When
// the focused button is hidden or covered, the focus falls back to the screen's main button:
// the largest one that can be clicked, the one on top when two are as large. Moving goes to the
// nearest clickable button in the pressed direction, those in line with the current first.
//
// Allocation-free once made: the focus and the list of candidates live in reserved storage.

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class UiElement;
class UiSystem;
} // namespace engine

namespace zelk::window {

enum class FocusMove { Up, Down, Left, Right };

class MenuFocus {
public:
    MenuFocus();

    // The button focused now (falling back as above); null when no button can be clicked.
    const engine::UiElement* focused(const engine::UiSystem& ui);
    void move(const engine::UiSystem& ui, FocusMove direction);
    // The next button in reading order (top to bottom, then left to right), or the previous
    // one, round from the last to the first: Tab and Shift+Tab.
    void step(const engine::UiSystem& ui, bool backwards);
    // Clicks the focused button; false when there is none.
    bool activate(engine::UiSystem& ui);

private:
    // The buttons a click would reach now, in draw order, into candidates_.
    void collectCandidates(const engine::UiSystem& ui);
    void focus(const engine::UiElement& button);

    std::string action_; // empty: none chosen yet
    std::vector<const engine::UiElement*> candidates_;
};

} // namespace zelk::window
