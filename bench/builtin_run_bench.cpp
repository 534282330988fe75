// The built-in autoplay run as the binary plays it (the scene with its menus, the scripted
// services, the built-in player, the run checks of --check-invariants or none), in-memory stores
// so the disk stays out of it, stepped at 1/60 s frames and timed in the thread's CPU time (pin
// it to one core with taskset).
//
// BM_BuiltInRun/SEED/CHECKS/SOAK/SECONDS: with SOAK the run restarts after every game over
// until SECONDS of game time are played; without, it ends at the first game over. Counters:
//   x_real_time      game seconds per CPU second of the frames (set-up and first scene left out)
//   cpu_us/game_s    CPU per second of game time over the whole run, and split by the level the
//                    generator was at: lvl0-10, lvl10-40, lvl40+ (-1 when never reached)
//   allocs_steady    allocations in every frame after the first 10 s of game time, the frames
//                    of a game over and of a restart left out
//   allocs/game_over allocations in the frame of a game over (the saves, the achievements
//                    reported to the scripted game services), per game over
//   allocs/restart   allocations in the frame that reloads the scene and the next one (the new
//                    scene's first-frame hooks), per restart
// Every allocation function is counted (AllocationCounter.h).

#include "AllocationCounter.h"
#include "CpuClock.h"
#include "autoplay/AutoplayRun.h"
#include "builtinplayer/Autoplay.h"
#include "checks/RunChecks.h"
#include "config/Settings.h"
#include "engine/World.h"
#include "game/run/FindPlayer.h"
#include "game/run/PlayerController.h"
#include "game/scene/GameContext.h"
#include "game/scene/GameScene.h"
#include "game/track/PlatformManager.h"
#include "platform/scripted/ScriptedServices.h"
#include "platform/stores/MemoryPreferenceStores.h"
#include "sim/GameHarness.h"
#include "sim/SettingsLoader.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <ctime>

namespace {

using namespace zelk;

constexpr float frameLength = 1.0f / 60.0f;
constexpr double steadyAfter = 10; // seconds of game time

struct BuiltInGame : GameHarness {
    BuiltInGame(std::uint64_t seed, bool checks)
        : GameHarness({.seed = seed,
                       .settings = SettingsLoader::load(ZELK_SOURCE_DIR "/config/zelk-drift.toml"),
                       .loadScene = false}),
          runChecks(world, checks), bot(world) {
        runChecks.attach(context);
        load();
        bot.setEnabled(true);
    }

    RunChecks runChecks;
    autoplay::Autoplay bot;
};

int levelBand(int level) {
    return level < 10 ? 0 : (level < 40 ? 1 : 2);
}

void BM_BuiltInRun(benchmark::State& state) {
    const auto seed = static_cast<std::uint64_t>(state.range(0));
    const bool checks = state.range(1) != 0;
    const bool soak = state.range(2) != 0;
    const auto seconds = static_cast<double>(state.range(3));
    for (auto _ : state) {
        BuiltInGame game(seed, checks);
        engine::World& world = game.world;
        std::array<double, 3> bandCpu{}, bandGame{};
        double played = 0;
        std::uint64_t steadyAllocations = 0, restartAllocations = 0, gameOverAllocations = 0;
        std::int64_t restarts = 0, gamesOver = 0;
        const PlayerController* player = findPlayer(world);
        const double start = bench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        double bandStart = start;
        int band = 0;
        std::int64_t loadsBefore = world.sceneLoads();
        bool afterLoad = false;
        while (played < seconds && game.runChecks.checker.ok()) {
            autoplay::goThroughMenus(world.ui(), player, soak);
            const bool aliveBefore = player && player->alive;
            const bench::AllocationScope scope;
            game.bot.beforeFrame();
            world.runFrame(frameLength);
            const std::uint64_t allocations = scope.count();
            const bool loaded = world.sceneLoads() != loadsBefore;
            loadsBefore = world.sceneLoads();
            player = findPlayer(world);
            const bool running = player && player->beginGameTime >= 0;
            if (loaded || afterLoad) {
                restartAllocations += allocations;
                restarts += loaded ? 1 : 0;
            } else if (aliveBefore && !player->alive) {
                gameOverAllocations += allocations;
                ++gamesOver;
            } else if (played >= steadyAfter) {
                steadyAllocations += allocations;
            }
            afterLoad = loaded;
            if (running) {
                played += world.time().deltaTime;
                bandGame[static_cast<std::size_t>(band)] += world.time().deltaTime;
            }
            const int level =
                player && player->thePlatformManager ? player->thePlatformManager->currentLevel : 0;
            if (levelBand(level) != band) {
                const double now = bench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
                bandCpu[static_cast<std::size_t>(band)] += now - bandStart;
                bandStart = now;
                band = levelBand(level);
            }
            if (player && !player->alive && !soak) {
                break;
            }
        }
        const double end = bench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        bandCpu[static_cast<std::size_t>(band)] += end - bandStart;
        const double cpu = end - start;
        state.counters["x_real_time"] = played / cpu;
        state.counters["cpu_us/game_s"] = cpu / played * 1e6;
        const char* names[3] = {"lvl0-10", "lvl10-40", "lvl40+"};
        for (std::size_t b = 0; b < 3; ++b) {
            state.counters[names[b]] = bandGame[b] > 1 ? bandCpu[b] / bandGame[b] * 1e6 : -1;
        }
        state.counters["played_s"] = played;
        state.counters["restarts"] = static_cast<double>(restarts);
        state.counters["allocs_steady"] = static_cast<double>(steadyAllocations);
        state.counters["allocs/game_over"] =
            gamesOver ? static_cast<double>(gameOverAllocations) / static_cast<double>(gamesOver)
                      : 0;
        state.counters["allocs/restart"] =
            restarts ? static_cast<double>(restartAllocations) / static_cast<double>(restarts) : 0;
        state.counters["checks_ok"] = game.runChecks.checker.ok();
    }
}

// Seed 12 plays one run to level 46 (701 s): the level bands. Seed 2026 as the soak: 20 minutes
// of runs and restarts.
BENCHMARK(BM_BuiltInRun)
    ->Args({12, 1, 0, 1200})
    ->Args({12, 0, 0, 1200})
    ->Args({2026, 1, 1, 1200})
    ->Args({2026, 0, 1, 1200})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
