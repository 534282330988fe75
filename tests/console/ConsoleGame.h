#pragma once
// The game scene with its menus, scripted services and in-memory stores, driven through the
// console as a headless launch drives it (the run commands registered, the invariant checks
// on), at the console's default 60 frames per second and a fixed seed.

#include "autoplay/AutoplayCommands.h"
#include "builtinplayer/Autoplay.h"
#include "checks/RunChecks.h"
#include "console/Console.h"
#include "console/ConsoleCommands.h"
#include "engine/World.h"
#include "frontend/headless/HeadlessFrameDriver.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"
#include "game/scene/GameScene.h"
#include "platform/stores/MemoryPreferenceStores.h"
#include "sim/GameHarness.h"

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace zelk::testing {

// Counts the reads of the encrypted store it passes through to (the real one decrypts each).
struct CountingEncryptedStore : EncryptedPreferenceStore {
    explicit CountingEncryptedStore(EncryptedPreferenceStore& inner) : inner(inner) {}
    void Initialise(std::string_view password, std::string_view salt) override {
        inner.Initialise(password, salt);
    }
    bool HasKey(std::string_view key) override {
        ++reads;
        return inner.HasKey(key);
    }
    std::int32_t GetInt(std::string_view key) override {
        ++reads;
        return inner.GetInt(key);
    }
    void SetInt(std::string_view key, std::int32_t value) override { inner.SetInt(key, value); }
    EncryptedPreferenceStore& inner;
    int reads = 0;
};

// The harness's settings without the game-services identifiers.
inline Settings consoleSettings() {
    Settings settings = harnessSettings();
    settings.gameServices = {};
    return settings;
}

// Set up as a headless launch sets it up, with the invariant checks on.
struct ConsoleGame : GameHarness {
    explicit ConsoleGame(std::uint64_t seed)
        : GameHarness({.seed = seed, .settings = consoleSettings(), .loadScene = false}) {
        context.encryptedStore = &counted; // reads `encrypted`, counting
        checks.attach(context);            // the checked store takes its place
        load();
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
    CountingEncryptedStore counted{encrypted};
    RunChecks checks{world, true};
    checks::InvariantChecker& checker = checks.checker;
    checks::CheckedEncryptedStore& checkedStore = checks.checkedStore;
    headless::HeadlessFrameDriver driver{world};
    std::stringstream out;
    std::ostringstream err;
    console::Console console{world, context, driver, out};
    autoplay::Autoplay autoplay{world};
};

} // namespace zelk::testing
