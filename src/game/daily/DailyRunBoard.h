#pragma once
// The start screen's daily run: the button that switches the launch's runs to the day's track
// and back (reloading the scene on the chosen track), the ghost switch, the line that names the
// day and its best score, and keeping that best when a daily run ends. Only captions and texts
// change, never which objects are shown, so a run's state is the same with or without it.

#include "engine/Behaviour.h"

namespace engine {
class UiElement;
}

namespace zelk {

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
    engine::UiElement* dailyLine = nullptr;
    engine::UiElement* dailyCaption = nullptr;
    engine::UiElement* ghostCaption = nullptr;

    void start() override;
    void update() override;

    void ToggleDailyRun();
    void GhostToggle();

private:
    void showTexts();
    bool kept_ = false;
};

} // namespace zelk
