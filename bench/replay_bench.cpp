// Replays: what verifying a five-minute run costs, and how big a replay is per minute of play.
// The run is the built-in player's on seed 12 (it lives past five minutes), recorded as every
// launch records its runs, once at a steady 60 frames per second (a script's or the browser's
// lengths) and once with frame lengths that wobble as a window's measured ones do. Counters:
// the CPU time of one verification (re-simulating the whole replay), the replay's size, and
// its size per minute of play. The window's lengths are what its pacer hands the game: whole
// steps of FramePacer::lengthStep (the remainder carried), here of lengths drawn at random from
// 16.4 to 16.9 ms, a harsher spread than a real window shows.

#include "CpuClock.h"
#include "autoplay/AutoplayRun.h"
#include "builtinplayer/Autoplay.h"
#include "config/Settings.h"
#include "engine/World.h"
#include "frontend/sdl/FramePacer.h"
#include "game/run/FindPlayer.h"
#include "game/run/PlayerController.h"
#include "game/scene/GameContext.h"
#include "platform/scripted/ScriptedServices.h"
#include "platform/stores/MemoryPreferenceStores.h"
#include "sim/LaunchScene.h"
#include "sim/SettingsLoader.h"
#include "sim/VerifyReplay.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace zelk;

constexpr double runSeconds = 300;

using platform::MemoryStores;

const Settings& settings() {
    static const Settings loaded = SettingsLoader::load(ZELK_SOURCE_DIR "/config/zelk-drift.toml");
    return loaded;
}

// The replay of five minutes of the built-in player's run; `wobble`: frame lengths as a window
// measures them instead of a steady 1/60 s.
std::vector<std::uint8_t> recordFiveMinutes(bool wobble, double& played) {
    engine::World world(engine::WorldOptions{.seed = 12});
    MemoryStores stores;
    services::ScriptedServices services(world);
    LaunchScene scene(world, settings(), stores, services, nullptr);
    autoplay::Autoplay autoplay(world);
    autoplay.setEnabled(true);
    std::uint32_t lcg = 12345;
    double carry = 0;
    const PlayerController* player = findPlayer(world);
    played = 0;
    while (played < runSeconds && player && player->alive) {
        autoplay::goThroughMenus(world.ui(), player, false);
        autoplay.beforeFrame();
        lcg = lcg * 1664525u + 1013904223u;
        float length = 1.0f / 60.0f;
        if (wobble) {
            const double drawn = (16400.0 + static_cast<double>(lcg >> 23)) / 1e6 + carry;
            const double steps = std::round(drawn / window::FramePacer::lengthStep);
            carry = drawn - steps * window::FramePacer::lengthStep;
            length = static_cast<float>(steps * window::FramePacer::lengthStep);
        }
        world.runFrame(length);
        player = findPlayer(world);
        if (player && player->beginGameTime >= 0) {
            played = world.time().time - player->beginGameTime;
        }
    }
    return scene.recorder.lastFinishedOrSoFar();
}

void VerifyFiveMinuteRun(benchmark::State& state) {
    const bool wobble = state.range(0) != 0;
    double played = 0;
    const std::vector<std::uint8_t> bytes = recordFiveMinutes(wobble, played);
    double cpu = 0;
    bool verified = true;
    for (auto _ : state) {
        const double start = bench::cpuSeconds();
        const Verification outcome = verifyReplay(bytes, settings());
        cpu += bench::cpuSeconds() - start;
        verified = verified && outcome.verified;
        benchmark::DoNotOptimize(outcome.found.score);
    }
    if (!verified) {
        state.SkipWithError("the recorded run did not verify");
        return;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["verify_ms"] = 1000.0 * cpu / iterations;
    state.counters["played_s"] = played;
    state.counters["replay_bytes"] = static_cast<double>(bytes.size());
    state.counters["bytes_per_minute"] = static_cast<double>(bytes.size()) * 60.0 / played;
}

BENCHMARK(VerifyFiveMinuteRun)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"wobble"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
