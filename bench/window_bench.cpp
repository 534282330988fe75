// The window's cost, on the display in DISPLAY (run under xvfb-run on a machine without one):
//   WindowFrame      CPU time of a frame of play (engine frame, batching, drawing, present)
//                    against a frame that only clears and presents, measured alternately in
//                    the same run; process CPU time, so Mesa's render threads count too.
//   WindowColdStart  from nothing to the first presented frame: sound synthesis, window, GL
//                    context, shaders, font, atlas, scene build, first frame.
// Counters: draw calls and instances of a play frame.

#include "engine/World.h"
#include "frontend/sdl/GameWindow.h"
#include "frontend/sdl/WindowApp.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool haveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// A track the size of a busy moment of play: platforms with coins, background cubes, a cube,
// a camera, the in-run labels and slider.
void buildTrack(engine::World& world, int platforms) {
    using namespace engine;
    Material& plain = world.createMaterial("platform", {0.95f, 0.55f, 0.2f, 1});
    Material& gold = world.createMaterial("coin", {1, 0.8f, 0.2f, 1});
    world.build([&] {
        for (int i = 0; i < platforms; ++i) {
            GameObject& p = world.createObject("Platform");
            p.setPosition({static_cast<float>(i / 2) * 2.0f, 0, static_cast<float>(i % 2) * 2.0f});
            MeshRenderer& r = p.addRenderer();
            r.size = {2, 0.5f, 2};
            r.material = &plain;
            if (i % 4 == 0) {
                GameObject& c = world.createObject("Coin", &p);
                c.setLocalPosition({0, 1, 0});
                MeshRenderer& cr = c.addRenderer();
                cr.shape = MeshShape::Coin;
                cr.size = {0.6f, 0.6f, 0.12f};
                cr.material = &gold;
            }
        }
        GameObject& cube = world.createObject("Cube");
        cube.setTag("Player");
        cube.setPosition({0, 0.75f, 0});
        cube.addRenderer().material = &plain;
        cube.addParticles().style = ParticleStyle::Rising;
        GameObject& cam = world.createObject("Camera");
        cam.setPosition({-6, 9, -6});
        cam.setEulerAngles({45, 45, 0});
        cam.addCamera();
        GameObject& canvas = world.createObject("Canvas");
        canvas.addUi(UiKind::Canvas, {0, 0, referenceWidth, referenceHeight});
        UiElement& score =
            world.createObject("Score", &canvas).addUi(UiKind::Text, {0, 80, 1080, 140});
        score.text = "1234";
        score.fontSize = 110;
        UiElement& coins =
            world.createObject("Coins", &canvas).addUi(UiKind::Text, {40, 240, 500, 80});
        coins.text = "COINS 56";
        coins.fontSize = 56;
        UiElement& energy =
            world.createObject("Energy", &canvas).addUi(UiKind::Slider, {190, 1760, 700, 50});
        energy.setValue(0.6f);
        UiElement& pause =
            world.createObject("Pause", &canvas).addUi(UiKind::Button, {920, 60, 120, 120});
        pause.sprite = "Pause";
        world.createObject("Hold", &canvas).addUi(UiKind::HoldControl, {0, 0, 1080, 1920});
    });
}

void WindowFrame(benchmark::State& state) {
    if (!haveDisplay()) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    engine::World world;
    buildTrack(world, static_cast<int>(state.range(0)));
    std::string error;
    zelk::window::WindowOptions options;
    auto driver = zelk::window::openWindowFrameDriver(world, options, error);
    if (!driver) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 30; ++i) {
        driver->runFrame(1.0f / 60);
    }
    double play = 0, clear = 0;
    long frames = 0;
    for (auto _ : state) {
        const double t0 = processCpuSeconds();
        driver->runFrame(1.0f / 60);
        const double t1 = processCpuSeconds();
        driver->window().presentClearOnly();
        const double t2 = processCpuSeconds();
        play += t1 - t0;
        clear += t2 - t1;
        ++frames;
    }
    state.counters["play_cpu_us"] = play / frames * 1e6;
    state.counters["clear_cpu_us"] = clear / frames * 1e6;
    state.counters["ratio"] = clear > 0 ? play / clear : 0;
    state.counters["draw_calls"] = driver->stats().drawCalls;
    state.counters["instances"] = static_cast<double>(driver->stats().meshInstances);
}
BENCHMARK(WindowFrame)->Arg(60)->Arg(600)->Iterations(600)->Unit(benchmark::kMicrosecond);

void WindowColdStart(benchmark::State& state) {
    if (!haveDisplay()) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::string warning, error;
        auto audio = zelk::window::openWindowAudio(warning);
        engine::World world({.seed = 1, .audio = audio.get()});
        buildTrack(world, 60);
        zelk::window::WindowOptions options;
        options.audio = audio.get();
        auto driver = zelk::window::openWindowFrameDriver(world, options, error);
        if (!driver) {
            state.SkipWithError(error.c_str());
            return;
        }
        driver->runFrame(1.0f / 60);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(WindowColdStart)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
