#pragma once
// The game scene with its menu screens, in a world with the scripted services and in-memory
// stores (the harness's defaults), loaded when a test has set the stores up. Steps the world
// with exact frame lengths.

#include "engine/World.h"
#include "game/menus/LevelManager.h"
#include "game/run/PlayerController.h"
#include "game/run/PreferenceKeys.h"
#include "game/services/GooglePlayManager.h"
#include "sim/GameHarness.h"

#include <string>

namespace zelk::testing {

class MenuFixture : public GameHarness {
public:
    MenuFixture() : GameHarness({.loadScene = false}) {}

    void load() {
        GameHarness::load();
        frame();
    }
    void frame(float length = 0.02f) { world.runFrame(length); }
    void frames(int n, float length = 0.02f) {
        for (int i = 0; i < n; ++i) {
            world.runFrame(length);
        }
    }
    // A click through hit testing, as a finger or the console makes it.
    bool click(std::string_view action) {
        if (!world.ui().clickAction(action)) {
            return false;
        }
        frame();
        return true;
    }
    std::int32_t stored(std::string_view key) const {
        auto it = plain.values.find(std::string(key));
        return it == plain.values.end() ? -999 : it->second;
    }
    // Shown or hidden by its own flag (a parent screen may hide it as a whole).
    static bool shown(const engine::GameObject* object) { return object && object->activeSelf(); }

    LevelManager& lm() { return *player().theLevelManager; }
};

} // namespace zelk::testing
