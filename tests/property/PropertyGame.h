#pragma once
// The game as the binary runs it headless with --check-invariants (the game scene, the scripted
// services, the console and the launch's RunChecks), with in-memory stores. Every command
// goes through the console from a line of script text, and the lines that ran are kept, so a
// failure can print the script that reproduces it with the binary.

#include "checks/RunChecks.h"
#include "config/Settings.h"
#include "console/Console.h"
#include "engine/World.h"
#include "frontend/headless/HeadlessFrameDriver.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"
#include "game/scene/GameContext.h"
#include "game/scene/GameScene.h"
#include "platform/scripted/ScriptedServices.h"
#include "platform/stores/MemoryPreferenceStores.h"
#include "sim/SettingsLoader.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace zelk::testing {

class PropertyGame {
public:
    explicit PropertyGame(std::uint64_t seed)
        : settings(SettingsLoader::load(ZELK_SOURCE_DIR "/config/zelk-drift.toml")),
          world(engine::WorldOptions{.seed = seed}), services(world), checks(world, true),
          driver(world), console(world, context, driver, out) {
        services.attach(context);
        checks.attach(context); // the checked store takes the encrypted one's place
        registerGameScene(world, context);
        world.loadScene(gameSceneName);
    }

    // Runs one line; true when it ran (a line the console refuses leaves no trace and is not
    // kept in the script).
    bool run(const std::string& line) {
        std::istringstream in(line + "\n");
        std::ostringstream err;
        if (console.run(in, "property", err) != 0) {
            return false;
        }
        script += line + "\n";
        checker.check();
        return true;
    }

    // A new scene whose player loaded a balance the store does not hold: a fault of the kind
    // "shown but never saved".
    void reloadWithBalanceOffBy(std::int32_t coins) {
        world.loadScene(gameSceneName);
        world.runFrame(1.0f / 60);
        player().CoinCount += coins;
    }

    PlayerController& player() {
        return *world.findWithTag(tags::Player)->behaviour<PlayerController>();
    }

    Settings settings;
    engine::World world;
    services::ScriptedServices services;
    platform::MemoryPlainStore plain;
    platform::MemoryEncryptedStore encrypted;
    GameContext context{.plainStore = &plain, .encryptedStore = &encrypted, .settings = &settings};
    RunChecks checks;
    checks::InvariantChecker& checker = checks.checker;
    checks::CheckedEncryptedStore& checked = checks.checkedStore;
    console::HeadlessFrameDriver driver;
    std::ostringstream out;
    console::Console console;
    std::string script;
};

} // namespace zelk::testing
