// The window's cost, on the display in DISPLAY (run under xvfb-run on a machine without one):
//   WindowGameFrame        CPU time of a frame of play of the game scene as the binary builds
//                          it (settings from config/zelk-drift.toml, the scripted services, the
//                          menus; tutorial already done), the autoplay player at the controls
//                          (engine frame, batching, drawing, present), against a frame that only
//                          clears and presents, measured alternately in the same run; process CPU
//                          time, so Mesa's render threads count too.
//   WindowTrack/N          the same on a synthetic track of N platforms: the draw calls stay put.
//   WindowOpenInProcess    inside this already running process, wall time from opening the sound
//                          and the window to the first presented frame of a synthetic 60-platform
//                          track: sound synthesis, window, GL context, shaders, font, atlas, scene
//                          build, first frame. No settings, save database, key derivation or game
//                          scene: not a cold start (bench/perf_report.sh times the binary's).
//   SynthesiseMusic        making the background tune's samples (needs no display).
//   AudioDeviceOpen        opening the mixer on SDL's silent dummy driver, with the sounds: what
//                          the start waits for before the window opens (needs no display).
// Counters: draw calls and instances of a play frame, allocations made by drawing it.

#include "AllocationCounter.h"
#include "CpuClock.h"
#include "builtinplayer/Autoplay.h"
#include "config/Settings.h"
#include "engine/World.h"
#include "frontend/sdl/GameWindow.h"
#include "frontend/sdl/WindowApp.h"
#include "frontend/sdl/audio/Synth.h"
#include "game/run/PreferenceKeys.h"
#include "game/run/PreferenceStores.h"
#include "game/scene/GameContext.h"
#include "game/scene/GameScene.h"
#include "platform/scripted/ScriptedServices.h"
#include "platform/stores/MemoryPreferenceStores.h"
#include "sim/GameHarness.h"
#include "sim/SettingsLoader.h"

#include <GLES3/gl3.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <string>

namespace {

using zelk::bench::cpuSeconds;

bool haveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// Alternates frames of play and clear-only frames and reports both and their ratio.
template <class PlayFrame>
void measure(benchmark::State& state, zelk::window::WindowFrameDriver& driver,
             PlayFrame playFrame) {
    // Process time includes Mesa's software rasteriser threads (what a GPU would do); thread
    // time is the game's own main thread.
    double play = 0, clear = 0, playThread = 0, clearThread = 0;
    std::uint64_t drawAllocations = 0;
    long frames = 0;
    int maxDrawCalls = 0;
    for (auto _ : state) {
        const double t0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double m0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        playFrame();
        maxDrawCalls = std::max(maxDrawCalls, driver.stats().drawCalls);
        const double t1 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double m1 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        driver.window().presentClearOnly();
        const double t2 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double m2 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        play += t1 - t0;
        clear += t2 - t1;
        playThread += m1 - m0;
        clearThread += m2 - m1;
        ++frames;
        zelk::bench::AllocationScope scope;
        driver.window().draw(); // drawn again (not presented) to count what drawing allocates
        drawAllocations += scope.count();
        // Done with here: unfinished, the software rasteriser would do this drawing inside the
        // next timed frame.
        glFinish();
    }
    state.counters["play_cpu_us"] = play / frames * 1e6;
    state.counters["clear_cpu_us"] = clear / frames * 1e6;
    state.counters["ratio"] = clear > 0 ? play / clear : 0;
    state.counters["play_main_us"] = playThread / frames * 1e6;
    state.counters["clear_main_us"] = clearThread / frames * 1e6;
    state.counters["main_ratio"] = clearThread > 0 ? playThread / clearThread : 0;
    state.counters["draw_calls"] = maxDrawCalls; // the most in any frame
    state.counters["instances"] = static_cast<double>(driver.stats().meshInstances);
    state.counters["draw_allocs"] = static_cast<double>(drawAllocations) / frames;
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

void WindowGameFrame(benchmark::State& state) {
    if (!haveDisplay()) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    // Wired as autoplay_bench.cpp wires the headless game, so the frame is the one a player sees.
    zelk::GameHarness game(
        {.seed = 5,
         .settings = zelk::SettingsLoader::load(ZELK_SOURCE_DIR "/config/zelk-drift.toml"),
         .tutorialDone = true}); // straight to the start screen
    engine::World& world = game.world;
    const zelk::Settings& settings = game.settings;
    zelk::autoplay::Autoplay autoplay(world);
    zelk::window::WindowOptions options;
    options.fontPath = settings.fontPath;
    std::string error;
    auto driver = zelk::window::openWindowFrameDriver(world, options, error);
    if (!driver) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 30; ++i) {
        driver->runFrame(1.0f / 60);
    }
    if (!world.ui().clickAction("BeginGame")) {
        state.SkipWithError("the start button cannot be clicked after 30 frames");
        return;
    }
    autoplay.setEnabled(true);
    for (int i = 0; i < 120; ++i) {
        autoplay.beforeFrame();
        driver->runFrame(1.0f / 60);
    }
    measure(state, *driver, [&] {
        autoplay.beforeFrame();
        driver->runFrame(1.0f / 60);
    });
}
BENCHMARK(WindowGameFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

void WindowTrack(benchmark::State& state) {
    if (!haveDisplay()) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    engine::World world;
    buildTrack(world, static_cast<int>(state.range(0)));
    std::string error;
    auto driver = zelk::window::openWindowFrameDriver(world, {}, error);
    if (!driver) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 30; ++i) {
        driver->runFrame(1.0f / 60);
    }
    measure(state, *driver, [&] { driver->runFrame(1.0f / 60); });
}
BENCHMARK(WindowTrack)->Arg(60)->Arg(600)->Iterations(600)->Unit(benchmark::kMicrosecond);

void WindowOpenInProcess(benchmark::State& state) {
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
BENCHMARK(WindowOpenInProcess)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void SynthesiseMusic(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(zelk::window::synthesise(zelk::window::Sound::Music));
    }
}
BENCHMARK(SynthesiseMusic)->Unit(benchmark::kMillisecond);

void AudioDeviceOpen(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (auto _ : state) {
        zelk::window::MixerAudioDevice device;
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        const bool opened = device.open(error);
        const auto end = std::chrono::steady_clock::now();
        if (!opened) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    unsetenv("SDL_AUDIODRIVER");
}
BENCHMARK(AudioDeviceOpen)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
