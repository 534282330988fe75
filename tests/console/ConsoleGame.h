#pragma once
// The game scene with its menus, scripted services and in-memory stores, driven through the
// console as a headless launch drives it (the run commands registered, the invariant checks
// on), at the console's default 60 frames per second and a fixed seed.

#include "autoplay/Autoplay.h"
#include "autoplay/AutoplayCommands.h"
#include "checks/InvariantChecker.h"
#include "checks/InvariantStores.h"
#include "config/Settings.h"
#include "console/Console.h"
#include "console/ConsoleCommands.h"
#include "engine/World.h"
#include "frontend/headless/HeadlessFrameDriver.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"
#include "game/scene/GameContext.h"
#include "game/scene/GameScene.h"
#include "platform/scripted/ScriptedServices.h"
#include "platform/stores/MemoryPreferenceStores.h"

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace zelk::test {

// The encrypted store in memory, counting its reads (the real one decrypts each).
struct CountingEncryptedStore : platform::MemoryEncryptedStore {
    bool HasKey(std::string_view key) override {
        ++reads;
        return MemoryEncryptedStore::HasKey(key);
    }
    std::int32_t GetInt(std::string_view key) override {
        ++reads;
        return MemoryEncryptedStore::GetInt(key);
    }
    int reads = 0;
};

// Set up as a headless launch sets it up, with the invariant checks on.
struct ConsoleGame {
    explicit ConsoleGame(std::uint64_t seed) : world(engine::WorldOptions{.seed = seed}) {
        settings.adGameId = "1234567";
        settings.packageId = "com.zelk.drift";
        settings.storeWebHost = "play.example.com";
        context.plainStore = &plain;
        context.encryptedStore = &checkedStore;
        context.settings = &settings;
        services.attach(context);
        checker.compareBalanceWith(&encrypted);
        checker.attach();
        registerGameScene(world, context);
        world.loadScene(gameSceneName);
        console::addRunCommands(console);
        autoplay::addAutoplayCommands(console, autoplay);
    }

    // Runs a script; its exit code (the error is in `err`).
    int run(const std::string& script) {
        std::istringstream in(script);
        return console.run(in, "test.txt", err);
    }
    // The lines printed since the last call, as JSON.
    std::vector<nlohmann::json> printed() {
        std::vector<nlohmann::json> lines;
        std::string line;
        while (std::getline(out, line)) {
            lines.push_back(nlohmann::json::parse(line));
        }
        out.clear();
        return lines;
    }
    PlayerController& player() {
        return *world.findWithTag(tags::Player)->behaviour<PlayerController>();
    }

    engine::World world;
    platform::MemoryPlainStore plain;
    CountingEncryptedStore encrypted;
    Settings settings;
    services::ScriptedServices services{world};
    GameContext context;
    checks::InvariantChecker checker{world};
    checks::CheckedEncryptedStore checkedStore{encrypted, checker};
    console::HeadlessFrameDriver driver{world};
    std::stringstream out;
    std::ostringstream err;
    console::Console console{world, context, driver, out};
    autoplay::Autoplay autoplay{world};
};

} // namespace zelk::test
