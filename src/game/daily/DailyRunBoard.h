#pragma once
// The start screen's daily run: the button that switches the launch's runs to the day's track
// and back (reloading the scene on the chosen track), the ghost switch, the chooser of whose
// ghost it is (the player's own, the day's #1, the run just above the player's), the line that
// names the day and its best score (or the all-time run raced, and then the button leaves the
// race), a note on the board ghost asked for, and keeping the day's best when a daily run ends.
// Only captions and texts change, never which objects are shown, so a run's state is the same
// with or without it.

#include "engine/Behaviour.h"

namespace engine {
class UiElement;
}

namespace zelk {

class BoardGhosts;
class LocalClock;
class PlainPreferenceStore;
class PlayerController;
struct DailyRunState;

class DailyRunBoard : public engine::Behaviour {
public:
    // Set by the scene.
    DailyRunState* daily = nullptr;
    PlainPreferenceStore* plainStore = nullptr;
    LocalClock* clock = nullptr;
    PlayerController* player = nullptr;
    BoardGhosts* boardGhosts = nullptr; // null: the launch has no leaderboard to take them from
    engine::UiElement* dailyLine = nullptr;
    engine::UiElement* dailyCaption = nullptr;
    engine::UiElement* ghostCaption = nullptr;
    engine::UiElement* choiceCaption = nullptr;
    engine::UiElement* ghostNote = nullptr;

    void start() override;
    void update() override;

    void ToggleDailyRun();
    void GhostToggle();
    // Cycles whose ghost the daily run races: MINE, #1, NEXT.
    void GhostChoose();

private:
    void showTexts();
    void askForGhost();
    bool kept_ = false;
    int newsShown_ = -1;
};

} // namespace zelk
