// The window's frame pacer on the real clock (needs no display): frames of a fixed amount of
// work paced to 30 or 60 frames a second, as the windowed game paces them.
//   FramePacerSchedule/RATE   how late each frame starts against its steady schedule (median,
//                             99th percentile, worst, in microseconds) and the main thread's CPU
//                             per frame, work included (the work alone is `work_us`).
// Wall-clock figures: pin it to a core (taskset) and compare runs on the same load.

#include "CpuClock.h"
#include "frontend/sdl/FramePacer.h"

#include <SDL.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

using zelk::window::FramePacer;
using zelk::window::SdlPacerClock;

constexpr double workSeconds = 0.0005; // about what the game's main thread spends on a frame

void spinFor(SdlPacerClock& clock, double seconds) {
    const double until = clock.now() + seconds;
    while (clock.now() < until) {
    }
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[at];
}

void BM_FramePacerSchedule(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const int frames = rate * 4; // four seconds of frames
    SdlPacerClock clock;
    std::vector<double> late;
    double cpu = 0;
    for (auto _ : state) {
        FramePacer pacer(clock);
        std::vector<double> starts;
        starts.reserve(frames);
        const double cpuBefore = zelk::bench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (int frame = 0; frame < frames; ++frame) {
            pacer.beginFrame();
            starts.push_back(clock.now());
            spinFor(clock, workSeconds);
            pacer.endFrame(rate, false);
        }
        cpu = zelk::bench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuBefore;
        late.clear();
        const double period = 1.0 / rate;
        for (int frame = 1; frame < frames; ++frame) {
            late.push_back((starts[frame] - (starts[0] + frame * period)) * 1e6);
        }
    }
    // Lateness against the schedule the pacer keeps from the first frame: the minimum is how
    // early a frame can start (it should not), the rest how late.
    const double earliest = *std::min_element(late.begin(), late.end());
    state.counters["early_us"] = earliest < 0 ? -earliest : 0;
    state.counters["late_median_us"] = percentile(late, 0.5);
    state.counters["late_p99_us"] = percentile(late, 0.99);
    state.counters["late_worst_us"] = *std::max_element(late.begin(), late.end());
    state.counters["cpu_per_frame_us"] = cpu / frames * 1e6;
    state.counters["work_us"] = workSeconds * 1e6;
}
BENCHMARK(BM_FramePacerSchedule)
    ->Arg(60)
    ->Arg(30)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
