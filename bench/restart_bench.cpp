// The restart: from RestartGame (the game-over menu's restart control) to the end of the first
// frame of the reloaded scene, with the pools filled and the start row laid.
//   RestartAfterGameOver   the scene as the binary launches it (LaunchScene: the save database
//                          and its stores, the scripted services, the run recorder and the
//                          replay files, the run checks off), restarted after a real game over:
//                          the cube left to run off the track.
//   RestartMemoryStores    a bare scene on in-memory stores without recorder, restarted after
//                          60 frames of play: the engine and scene cost alone.
//   RestartSaveDatabase    the same on the save database's stores, without their copy.
// Counters: median and worst single restart. Set ZELK_BENCH_DIR to put the save file on
// another disk than the temp folder's.

#include "AllocationCounter.h"
#include "BenchFolder.h"
#include "autoplay/AutoplayRun.h"
#include "checks/RunChecks.h"
#include "config/Settings.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "game/menus/LevelManager.h"
#include "game/run/FindPlayer.h"
#include "game/run/PlayerController.h"
#include "game/run/PreferenceKeys.h"
#include "game/run/PreferenceStores.h"
#include "game/scene/GameContext.h"
#include "game/scene/GameScene.h"
#include "platform/scripted/ScriptedServices.h"
#include "platform/stores/MemoryPreferenceStores.h"
#include "platform/stores/ReplayFiles.h"
#include "platform/stores/SaveDatabase.h"
#include "platform/stores/SaveStores.h"
#include "platform/stores/SodiumEncryptedStore.h"
#include "platform/stores/SqlitePlainStore.h"
#include "sim/GameHarness.h"
#include "sim/LaunchScene.h"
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

// The game on stores that outlive it, as a restart finds them.
struct Game : GameHarness {
    Game(PlainPreferenceStore& plain, EncryptedPreferenceStore& encrypted)
        : GameHarness({.seed = 7, .settings = gameSettings(), .loadScene = false}) {
        plain.SetInt(keys::TutieDone, 1);
        context.plainStore = &plain;
        context.encryptedStore = &encrypted;
        load();
        settle();
    }
    // Long enough for the start row to be laid from the filled pools.
    void settle() {
        for (int i = 0; i < 60; ++i) {
            world.runFrame(1.0f / 60.0f);
        }
    }
    LevelManager& levelManager() { return *player().theLevelManager; }
};

struct Times {
    std::vector<double> micros, loads;
    std::vector<std::uint64_t> allocations;
    explicit Times(benchmark::IterationCount count) {
        micros.reserve(count);
        loads.reserve(count);
        allocations.reserve(count);
    }
    // From RestartGame (outside a frame, so the load happens at once) to the end of the new
    // scene's first frame.
    template <class Restart> [[gnu::noinline]] void timeRestart(engine::World& world, Restart&& restart) {
        const bench::AllocationScope scope;
        const auto start = std::chrono::steady_clock::now();
        restart();
        const auto loaded = std::chrono::steady_clock::now();
        world.runFrame(1.0f / 60.0f);
        const auto end = std::chrono::steady_clock::now();
        allocations.push_back(scope.count());
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        loads.push_back(std::chrono::duration<double, std::micro>(loaded - start).count());
    }
    void report(benchmark::State& state, const engine::World& world) {
        std::sort(micros.begin(), micros.end());
        std::sort(loads.begin(), loads.end());
        state.counters["median_us"] = micros[micros.size() / 2];
        // Unloading the old scene and building the new one, without its first frame.
        state.counters["load_median_us"] = loads[loads.size() / 2];
        state.counters["worst_us"] = micros.back();
        // Every allocation function counted (AllocationCounter.h), from the restart control to
        // the end of the first frame.
        std::sort(allocations.begin(), allocations.end());
        state.counters["allocs_median"] = static_cast<double>(allocations[allocations.size() / 2]);
        state.counters["objects"] = static_cast<double>(world.objects().size());
    }
};

void RestartAfterGameOver(benchmark::State& state) {
    BenchFolder folder{"zelk-restart"};
    engine::World world(engine::WorldOptions{.seed = 7});
    SaveStores stores(folder.path(), gameSettings(), world.log());
    platform::ReplayFiles replays(folder.path(), world.log());
    services::ScriptedServices services(world);
    RunChecks checks(world, false);
    LaunchScene scene(world, gameSettings(), stores, services, &replays, checks);
    Times times(state.max_iterations);
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Through the menus to a run, then no press: the cube slides off at the first turn.
        const PlayerController* player = findPlayer(world);
        while (!player || player->alive || player->beginGameTime < 0) {
            autoplay::goThroughMenus(world.ui(), player, false);
            world.runFrame(1.0f / 60.0f);
            player = findPlayer(world);
            if (++frames > 1000000) {
                state.SkipWithError("no game over");
                return;
            }
        }
        world.runFrame(1.0f / 60.0f); // the game-over frame's menu
        // A player's RESTART comes long after the run's replays are written in the background.
        replays.settle();
        LevelManager& levelManager = *player->theLevelManager;
        state.ResumeTiming();
        times.timeRestart(world, [&] { levelManager.RestartGame(); });
    }
    times.report(state, world);
}

void timeRestarts(benchmark::State& state, Game& game) {
    Times times(state.max_iterations);
    for (auto _ : state) {
        state.PauseTiming();
        game.settle();
        game.levelManager().OpenMenuMastahRestarto();
        state.ResumeTiming();
        times.timeRestart(game.world, [&] { game.levelManager().RestartGame(); });
    }
    times.report(state, game.world);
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

BENCHMARK(RestartAfterGameOver)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(RestartMemoryStores)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(RestartSaveDatabase)->Unit(benchmark::kMicrosecond)->Iterations(200);
