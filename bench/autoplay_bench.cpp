// The game headless with the built-in player at the controls, as the binary's soak plays it:
// the scene with its menus, ten minutes of game time at 60 frames per second, through the
// tutorial and the start button and a restart after every game over (in-memory stores, so
// this is the game's own cost, not the disk's), timed in process CPU time. run_bench.cpp's
// BM_AutoplayRun is the single run without menus. Counters: CPU per frame and its share of the
// 16.7 ms frame at 60 fps, game seconds simulated per CPU second, and heap allocations per
// frame of steady play (every frame from 5 s after a run's start to its game over), apart
// and together with the frames in which a pool made a new copy (a pool grows by one copy
// whenever every copy is in use; it keeps them, so this stops once it has enough).

#include "AllocationCounter.h"
#include "CpuClock.h"
#include "autoplay/AutoplayRun.h"
#include "builtinplayer/Autoplay.h"
#include "config/Settings.h"
#include "engine/World.h"
#include "game/run/FindPlayer.h"
#include "game/run/PlayerController.h"
#include "game/run/PreferenceStores.h"
#include "game/scene/GameContext.h"
#include "game/scene/GameScene.h"
#include "game/track/PlatformManager.h"
#include "game/track/PlatformPooler.h"
#include "platform/scripted/ScriptedServices.h"
#include "platform/stores/MemoryPreferenceStores.h"
#include "sim/GameHarness.h"
#include "sim/SettingsLoader.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace zelk;

using zelk::bench::cpuSeconds;

std::size_t poolCopies(const PlayerController* player) {
    const PlatformManager* g = player ? player->thePlatformManager : nullptr;
    if (!g) {
        return 0;
    }
    std::size_t copies = 0;
    for (const PlatformPooler* pool : g->pools()) {
        copies += pool ? pool->pooledObjects.size() : 0;
    }
    return copies;
}

constexpr float frameLength = 1.0f / 60.0f;
constexpr double steadyAfter = 5; // seconds into a run

void AutoplayTenMinutes(benchmark::State& state) {
    GameHarness game({.seed = 2026,
                      .settings = SettingsLoader::load(ZELK_SOURCE_DIR "/config/zelk-drift.toml")});
    engine::World& world = game.world;
    autoplay::Autoplay autoplay(world);
    autoplay.setEnabled(true);

    std::uint64_t steadyFrames = 0;
    std::uint64_t steadyAllocations = 0;
    std::uint64_t growthFrames = 0;     // steady frames in which a pool made a copy
    std::uint64_t otherAllocations = 0; // in steady frames without pool growth
    double lastGrowth = 0;              // game time of the last pool growth
    std::int64_t restarts = 0;
    double played = 0;
    const PlayerController* player = findPlayer(world); // found again after every frame
    const double cpuStart = cpuSeconds();
    for (auto _ : state) {
        const bool running = player && player->alive && player->beginGameTime >= 0;
        restarts += autoplay::goThroughMenus(world.ui(), player, true) ? 1 : 0;
        const bool steady = running && world.time().time - player->beginGameTime >= steadyAfter;
        const std::size_t copiesBefore = poolCopies(player);
        bench::AllocationScope scope;
        autoplay.beforeFrame();
        world.runFrame(frameLength);
        const std::uint64_t allocations = scope.count();
        const PlayerController* after = findPlayer(world);
        if (steady && after == player && player->alive) {
            ++steadyFrames;
            steadyAllocations += allocations;
            if (poolCopies(player) != copiesBefore) {
                ++growthFrames;
                lastGrowth = world.time().time - player->beginGameTime;
            } else {
                otherAllocations += allocations;
            }
        }
        if (running) {
            played += world.time().deltaTime;
        }
        player = after;
    }
    const double cpu = cpuSeconds() - cpuStart;
    const double frames = static_cast<double>(state.iterations());
    state.counters["cpu_us_per_frame"] = cpu / frames * 1e6;
    state.counters["share_of_16.7ms"] = cpu / frames / (1.0 / 60.0);
    state.counters["game_s_per_cpu_s"] = played / cpu;
    state.counters["played_s"] = played;
    state.counters["restarts"] = static_cast<double>(restarts);
    state.counters["steady_frames"] = static_cast<double>(steadyFrames);
    state.counters["allocs_per_steady_frame"] =
        steadyFrames ? static_cast<double>(steadyAllocations) / static_cast<double>(steadyFrames)
                     : -1;
    state.counters["pool_growth_frames"] = static_cast<double>(growthFrames);
    state.counters["last_growth_s_into_run"] = lastGrowth;
    state.counters["allocs_other_steady_frames"] = static_cast<double>(otherAllocations);
}

} // namespace

BENCHMARK(AutoplayTenMinutes)->Iterations(36000)->Unit(benchmark::kMicrosecond);
