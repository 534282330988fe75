#pragma once
// The game scene with its menu screens, in a world with the scripted services and in-memory
// stores. Steps the world with exact frame lengths.

#include "config/Settings.h"
#include "engine/World.h"
#include "game/menus/LevelManager.h"
#include "game/run/PlayerController.h"
#include "game/run/PreferenceKeys.h"
#include "game/scene/GameContext.h"
#include "game/scene/GameScene.h"
#include "game/services/GooglePlayManager.h"
#include "platform/scripted/ScriptedServices.h"
#include "platform/stores/MemoryPreferenceStores.h"

#include <string>

namespace zelk::testing {

class MenuFixture {
public:
    MenuFixture() : services(world) {
        settings.adGameId = "1234567";
        settings.packageId = "com.zelk.drift";
        settings.storeWebHost = "play.example.com";
        settings.gameServices = {"CgkIleaderboard001", "CgkIachievement050", "CgkIachievement100",
                                 "CgkIcollect0000050", "CgkIcollect0000100"};
        context.plainStore = &plain;
        context.encryptedStore = &encrypted;
        context.settings = &settings;
        services.attach(context);
        registerGameScene(world, context);
    }

    void load() {
        world.loadScene("Game");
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

    PlayerController& player() {
        return *world.findWithTag("Player")->behaviour<PlayerController>();
    }
    LevelManager& lm() { return *player().theLevelManager; }

    engine::World world;
    platform::MemoryPlainStore plain;
    platform::MemoryEncryptedStore encrypted;
    Settings settings;
    services::ScriptedServices services;
    GameContext context;
};

} // namespace zelk::testing
