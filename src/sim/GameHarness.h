#pragma once
// A running game for tests and benchmarks: a world with a fixed seed, in-memory stores, the
// scripted services and the game scene, wired as a launch wires them. Not a launch: nothing on
// disk, no console, no recorder; a fixture adds what it drives on top of it.

#include "config/Settings.h"
#include "engine/World.h"
#include "game/scene/GameContext.h"
#include "game/scene/SceneTuning.h"
#include "platform/scripted/ScriptedServices.h"
#include "platform/stores/MemoryPreferenceStores.h"

#include <cstdint>
#include <optional>

namespace zelk {

class PlatformManager;
class PlayerController;

// Settings for tests: every form checked, no file read (ad game, package, store host and
// game-services identifiers made up).
Settings harnessSettings();

// What a GameHarness is made with. Every field has its default, so a caller names only what it
// cares about: GameHarness game({.seed = 7, .tutorialDone = true}).
struct GameHarnessDef {
    std::uint64_t seed = 1;
    // The deployment settings the scene reads; none: the game scene without its menus and
    // without the outside services (the run alone).
    std::optional<Settings> settings = harnessSettings();
    // The plain store says the tutorial was closed: the scene opens on the start screen.
    bool tutorialDone = false;
    // False: the scene is registered but not loaded, so a fixture can set up the stores or
    // the context first and call load().
    bool loadScene = true;
    SceneTuning tuning = {};
    engine::AudioDevice* audio = nullptr; // null: the world's own recording device
};

class GameHarness {
public:
    explicit GameHarness(GameHarnessDef def = {});
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // Loads the game scene (outside a frame: at once).
    void load();
    // The scene's cube and generator; the scene must be loaded.
    PlayerController& player();
    PlatformManager& generator();

    engine::World world;
    platform::MemoryPlainStore plain;
    platform::MemoryEncryptedStore encrypted;
    Settings settings; // the definition's (default ones when it has none: not read then)
    services::ScriptedServices services;
    // The stores, and with settings the settings and the services. A fixture may swap a part
    // before the scene loads (a checked store in place of `encrypted`).
    GameContext context;
};

} // namespace zelk
