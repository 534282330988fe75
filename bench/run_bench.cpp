// The run, headless, as the autoplay player plays it.
//
// BM_AutoplayRun: a seeded ten-minute run (seed 12, which the player survives) of game time at 60
// frames per second. Counters: process CPU time per frame and per game second over the whole run,
// heap allocations per frame after the first five seconds (must be 0), the level reached and
// whether the cube was still on the track. ZELK_ALLOC_TRACE=1 prints the frames that allocate and
// the run's summary. BM_AutoplaySurvey: seeds 1 to 20, 300 s each (the playability bar): median
// level, runs that ended; one line per seed on stderr with what ended it.

#include "AllocationCounter.h"
#include "CpuClock.h"
#include "builtinplayer/Autoplay.h"
#include "console/dumps/RunDumps.h"
#include "engine/World.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"
#include "game/run/PreferenceStores.h"
#include "game/scene/GameContext.h"
#include "game/scene/GameScene.h"
#include "game/track/PlatformManager.h"
#include "platform/stores/MemoryPreferenceStores.h"
#include "sim/GameHarness.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using namespace zelk;

constexpr float frameLength = 1.0f / 60.0f;

// The run alone (no menus), from the start button.
struct Run : GameHarness {
    explicit Run(std::uint64_t seed)
        : GameHarness({.seed = seed, .settings = std::nullopt}), bot(world) {
        world.runFrame(frameLength);
        world.ui().clickAction("BeginGame");
        bot.setEnabled(true);
    }
    void frame() {
        bot.beforeFrame();
        world.runFrame(frameLength);
    }

    autoplay::Autoplay bot;
};

void BM_AutoplayRun(benchmark::State& state) {
    const int frames = static_cast<int>(600.0f / frameLength);
    const int warmUp = static_cast<int>(5.0f / frameLength);
    const bool trace = std::getenv("ZELK_ALLOC_TRACE") != nullptr;
    double seconds = 0;
    std::uint64_t allocations = 0;
    int level = 0;
    bool alive = false;
    // One iteration; the counters time the run themselves, so the set-up and the summary below
    // stay out of them.
    for (auto _ : state) {
        auto run = std::make_unique<Run>(static_cast<std::uint64_t>(state.range(0)));
        const double started = bench::cpuSeconds();
        for (int n = 0; n < warmUp; ++n) {
            run->frame();
        }
        const bench::AllocationScope scope;
        for (int n = warmUp; n < frames; ++n) {
            const bench::AllocationScope one;
            run->frame();
            if (trace && one.count() > 0) {
                std::fprintf(stderr, "t=%.2f allocs=%llu alive=%d\n", run->world.time().time,
                             static_cast<unsigned long long>(one.count()), run->player().alive);
            }
        }
        allocations = scope.count();
        seconds = bench::cpuSeconds() - started;
        level = run->world.findWithTag(tags::PlatformManager)
                    ->behaviour<PlatformManager>()
                    ->currentLevel;
        alive = run->player().alive;
        if (trace) {
            std::fprintf(stderr, "%s\n", dumps::dumpRun(run->world).dump().c_str());
        }
    }
    state.counters["cpu_us/frame"] = seconds / frames * 1e6;
    state.counters["cpu_us/game_s"] = seconds / 600.0 * 1e6;
    state.counters["allocs/frame after 5 s"] =
        static_cast<double>(allocations) / static_cast<double>(frames - warmUp);
    state.counters["allocs after 5 s"] = static_cast<double>(allocations);
    state.counters["level"] = level;
    state.counters["alive"] = alive;
}
BENCHMARK(BM_AutoplayRun)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AutoplaySurvey(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int> levels;
        int ended = 0;
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            Run run(seed);
            const int frames = static_cast<int>(300.0f / frameLength);
            for (int n = 0; n < frames && run.player().alive; ++n) {
                run.frame();
            }
            const nlohmann::json summary = dumps::dumpRun(run.world);
            levels.push_back(summary["level"].get<int>());
            ended += !summary["alive"].get<bool>();
            if (summary["alive"].get<bool>()) {
                std::fprintf(stderr, "seed %2d: level %2d, on the track at 300 s\n",
                             static_cast<int>(seed), levels.back());
            } else {
                const std::string cause = summary["deathCause"].get<std::string>();
                std::fprintf(stderr, "seed %2d: level %2d, ended at %.1f s by %s\n",
                             static_cast<int>(seed), levels.back(),
                             summary["gameSeconds"].get<double>(), cause.c_str());
            }
        }
        std::sort(levels.begin(), levels.end());
        state.counters["median level"] = (levels[9] + levels[10]) / 2.0;
        state.counters["lowest level"] = levels.front();
        state.counters["runs ended"] = ended;
    }
}
BENCHMARK(BM_AutoplaySurvey)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
