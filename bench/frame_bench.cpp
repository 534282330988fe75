// The cost of one frame of the engine's loop: a synthetic scene of a few hundred objects, each
// with a behaviour that updates every frame and runs a routine waiting in a loop, against an
// empty scene in the same run. Also reports heap allocations per frame, which must be 0 once
// the routine pool is warm, and the routines woken per frame.

#include "AllocationCounter.h"
#include "engine/World.h"

#include <benchmark/benchmark.h>

namespace {

constexpr float frameLength = 1.0f / 60.0f;

// Waits its own interval again and again, counting wake-ups; moves its object a little every
// frame so the update hooks do some work.
class Ticker : public engine::Behaviour {
public:
    explicit Ticker(float interval) : intervalWFS(interval) {}

    void start() override { startRoutine(TickCO()); }
    void update() override {
        engine::GameObject& self = gameObject();
        self.setLocalPosition(self.localPosition() + engine::Vec3{0.001f, 0, 0});
    }

    int ticks = 0;

private:
    engine::Routine TickCO() {
        for (;;) {
            co_await intervalWFS;
            ++ticks;
            co_await engine::nextFrame();
        }
    }

    engine::WaitForSeconds intervalWFS;
};

void buildTickers(engine::World& world, int count) {
    for (int i = 0; i < count; ++i) {
        engine::GameObject& object = world.createObject("Ticker" + std::to_string(i));
        object.setTag(i % 2 == 0 ? "Even" : "Odd");
        // Intervals from 0.1 s to 1 s, so some routines fall due in most frames.
        object.addBehaviour<Ticker>(0.1f + 0.9f * static_cast<float>(i % 10) / 9.0f);
    }
}

// Wake-ups of every Ticker in the world so far.
std::uint64_t totalTicks(const engine::World& world) {
    std::uint64_t ticks = 0;
    for (const auto& object : world.objects()) {
        if (const Ticker* ticker = object->behaviour<Ticker>()) {
            ticks += static_cast<std::uint64_t>(ticker->ticks);
        }
    }
    return ticks;
}

void runFrames(benchmark::State& state, int objects) {
    engine::World world(engine::WorldOptions{.seed = 1});
    world.registerScene("Bench", [objects](engine::World& w) { buildTickers(w, objects); });
    world.loadScene("Bench");
    for (int i = 0; i < 120; ++i) { // warm the routine pool and every vector
        world.runFrame(frameLength);
    }

    std::uint64_t frames = 0;
    std::uint64_t allocations = 0;
    const std::uint64_t ticksBefore = totalTicks(world);
    for (auto _ : state) {
        // Counted around the frame alone: the benchmark library allocates now and then too.
        const zelk::bench::AllocationScope scope;
        world.runFrame(frameLength);
        allocations += scope.count();
        ++frames;
    }
    state.counters["objects"] = objects;
    state.counters["routines"] = static_cast<double>(world.routines().running());
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["wakes/frame"] =
        static_cast<double>(totalTicks(world) - ticksBefore) / static_cast<double>(frames);
    state.SetItemsProcessed(static_cast<std::int64_t>(frames));
}

void BM_FrameWithWaitingRoutines(benchmark::State& state) {
    runFrames(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_FrameWithWaitingRoutines)->Arg(100)->Arg(300)->Arg(1000);

void BM_FrameOfEmptyScene(benchmark::State& state) {
    runFrames(state, 0);
}
BENCHMARK(BM_FrameOfEmptyScene);

} // namespace
