// The restart: from RestartGame (the game-over menu's restart control) to the end of the first
// frame of the reloaded scene, with the pools filled and the start row laid. Once with
// in-memory stores (the engine and scene cost alone) and once with the save database as a
// launch uses it (every store write commits with a sync). Counters: median and worst single
// restart. Set ZELK_BENCH_DIR to put the save file on another disk than the temp folder's.

#include "AllocationCounter.h"
#include "BenchFolder.h"
#include "config/Settings.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "game/menus/LevelManager.h"
#include "game/run/PlayerController.h"
#include "game/run/PreferenceKeys.h"
#include "game/run/PreferenceStores.h"
#include "game/scene/GameContext.h"
#include "game/scene/GameScene.h"
#include "platform/scripted/ScriptedServices.h"
#include "platform/stores/MemoryPreferenceStores.h"
#include "platform/stores/SaveDatabase.h"
#include "platform/stores/SodiumEncryptedStore.h"
#include "platform/stores/SqlitePlainStore.h"
#include "sim/SettingsLoader.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace zelk;

using zelk::bench::BenchFolder;

// The deployment settings the binary reads by default, loaded as autoplay_bench.cpp loads them.
const Settings& gameSettings() {
    static const Settings settings =
        SettingsLoader::load(ZELK_SOURCE_DIR "/config/zelk-drift.toml");
    return settings;
}

struct Game {
    Game(PlainPreferenceStore& plain, EncryptedPreferenceStore& encrypted)
        : world(engine::WorldOptions{.seed = 7}), settings(gameSettings()), services(world) {
        plain.SetInt(keys::TutieDone, 1);
        context.plainStore = &plain;
        context.encryptedStore = &encrypted;
        context.settings = &settings;
        services.attach(context);
        registerGameScene(world, context);
        world.loadScene(gameSceneName);
        settle();
    }
    // Long enough for the start row to be laid from the filled pools.
    void settle() {
        for (int i = 0; i < 60; ++i) {
            world.runFrame(1.0f / 60.0f);
        }
    }
    LevelManager& levelManager() {
        return *world.findWithTag("Player")->behaviour<PlayerController>()->theLevelManager;
    }

    engine::World world;
    const Settings& settings;
    services::ScriptedServices services;
    GameContext context;
};

void timeRestarts(benchmark::State& state, Game& game) {
    std::vector<double> micros, loads;
    std::vector<std::uint64_t> allocations;
    micros.reserve(state.max_iterations);
    loads.reserve(state.max_iterations);
    allocations.reserve(state.max_iterations);
    for (auto _ : state) {
        state.PauseTiming();
        game.settle();
        game.levelManager().OpenMenuMastahRestarto();
        state.ResumeTiming();
        const bench::AllocationScope scope;
        const auto start = std::chrono::steady_clock::now();
        game.levelManager().RestartGame(); // outside a frame the load happens at once
        const auto loaded = std::chrono::steady_clock::now();
        game.world.runFrame(1.0f / 60.0f);
        const auto end = std::chrono::steady_clock::now();
        allocations.push_back(scope.count());
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        loads.push_back(std::chrono::duration<double, std::micro>(loaded - start).count());
    }
    std::sort(micros.begin(), micros.end());
    std::sort(loads.begin(), loads.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    // Unloading the old scene and building the new one, without its first frame.
    state.counters["load_median_us"] = loads[loads.size() / 2];
    state.counters["worst_us"] = micros.back();
    // Every allocation function counted (AllocationCounter.h), from the restart control to the
    // end of the first frame.
    std::sort(allocations.begin(), allocations.end());
    state.counters["allocs_median"] = static_cast<double>(allocations[allocations.size() / 2]);
    state.counters["objects"] = static_cast<double>(game.world.objects().size());
}

void RestartMemoryStores(benchmark::State& state) {
    zelk::platform::MemoryPlainStore plain;
    zelk::platform::MemoryEncryptedStore encrypted;
    Game game(plain, encrypted);
    timeRestarts(state, game);
}

void RestartSaveDatabase(benchmark::State& state) {
    BenchFolder folder{"zelk-restart"};
    engine::Log log;
    platform::SaveDatabase db(folder.path(), log);
    platform::SqlitePlainStore plain(db);
    platform::SodiumEncryptedStore encrypted(db);
    encrypted.Initialise(gameSettings().storePassword, gameSettings().storeSalt);
    Game game(plain, encrypted);
    timeRestarts(state, game);
}

} // namespace

BENCHMARK(RestartMemoryStores)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(RestartSaveDatabase)->Unit(benchmark::kMicrosecond)->Iterations(200);
