#pragma once
// The game as the binary runs it headless with --check-invariants (the game scene, the scripted
// services, the console and the launch's RunChecks), with in-memory stores. Every command
// goes through the console from a line of script text, and the lines that ran are kept, so a
// failure can print the script that reproduces it with the binary.

#include "checks/RunChecks.h"
#include "console/Console.h"
#include "engine/World.h"
#include "frontend/headless/HeadlessFrameDriver.h"
#include "game/run/PlayerController.h"
#include "game/scene/GameScene.h"
#include "sim/GameHarness.h"
#include "sim/SettingsLoader.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace zelk::testing {

class PropertyGame : public GameHarness {
public:
    explicit PropertyGame(std::uint64_t seed)
        : GameHarness({.seed = seed,
                       .settings = SettingsLoader::load(ZELK_SOURCE_DIR "/config/zelk-drift.toml"),
                       .loadScene = false}) {
        checks.attach(context); // the checked store takes the encrypted one's place
        load();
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

    RunChecks checks{world, true};
    checks::InvariantChecker& checker = checks.checker;
    checks::CheckedEncryptedStore& checked = checks.checkedStore;
    headless::HeadlessFrameDriver driver{world};
    std::ostringstream out;
    console::Console console{world, context, driver, out};
    std::string script;
};

} // namespace zelk::testing
