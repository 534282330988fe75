// Input latency in the window, on the display in DISPLAY (run under xvfb-run on a machine
// without one):
//   WindowInputLatency/RATE  the interactive loop the binary runs (runWindowedGame: paced to
//                            RATE frames per second, the game's 30 or 60 setting), on the game
//                            scene as the binary builds it. A second thread delivers Space
//                            presses (the hold control's key) into the window's event queue at
//                            random moments, so they arrive at every phase of the frame; each is
//                            timed from its arrival to the end of the first fixed step after the
//                            game's press handler ran, the step that acts on the press. The
//                            menus are gone through as the built-in player does (start, restart
//                            after a game over).
// Counters: the latency's quantiles in ms, its mean for each quarter of the frame the press
// arrived in, the median waits from the arrival to the input phase and from there to the
// acting step, the mean real frame length, and the presses delivered and timed.

#include "autoplay/AutoplayRun.h"
#include "config/Settings.h"
#include "engine/World.h"
#include "frontend/sdl/WindowApp.h"
#include "game/run/FindPlayer.h"
#include "game/run/PreferenceKeys.h"
#include "game/scene/GameContext.h"
#include "game/scene/GameScene.h"
#include "platform/scripted/ScriptedServices.h"
#include "platform/stores/MemoryPreferenceStores.h"
#include "sim/GameHarness.h"
#include "sim/SettingsLoader.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point origin, Clock::time_point t) {
    return std::chrono::duration<double>(t - origin).count();
}

void pushSpace(bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = SDLK_SPACE;
    event.key.keysym.scancode = SDL_SCANCODE_SPACE;
    event.key.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

// Presses Space at random moments (a gap of 90 to 260 ms, so that the arrivals fall evenly
// over the phases of a 16.7 or 33.3 ms frame) and lets go 40 ms later. The arrival time is
// stored before the event is queued: the window cannot take it earlier.
class PressDeliverer {
public:
    explicit PressDeliverer(Clock::time_point origin) : origin_(origin) {}
    ~PressDeliverer() { stop(); }

    void start() {
        thread_ = std::thread([this] { run(); });
    }
    void stop() {
        stopping_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    // Of the latest press.
    double arrival() const { return arrival_.load(); }
    int presses() const { return presses_.load(); }

private:
    void run() {
        std::mt19937 random(2026);
        std::uniform_int_distribution<int> gapUs(90'000, 260'000);
        while (!stopping_) {
            std::this_thread::sleep_for(std::chrono::microseconds(gapUs(random)));
            if (stopping_) {
                break;
            }
            arrival_ = secondsSince(origin_, Clock::now());
            ++presses_;
            pushSpace(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            pushSpace(false);
        }
    }

    Clock::time_point origin_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<double> arrival_{-1};
    std::atomic<int> presses_{0};
};

struct Sample {
    double latency;   // arrival to the end of the acting fixed step
    double toHandler; // arrival to the press handler (the next input phase)
    double phase;     // arrival after the last frame's input phase, in frames
};

// On an object kept across scene loads: wraps each scene's hold control so that its press is
// seen, goes through the menus, and ends the loop when enough presses are timed.
class LatencyProbe : public engine::Behaviour {
public:
    Clock::time_point origin;
    PressDeliverer* deliverer = nullptr;
    std::vector<Sample>* samples = nullptr;
    std::size_t wanted = 0;
    double frameLength = 1.0 / 60;

    void update() override {
        const double now = secondsSince(origin, Clock::now());
        if (!started_) {
            started_ = true;
            deliverer->start(); // the window is open now: its event queue takes events
        }
        previousInputPhase_ = lastInputPhase_;
        lastInputPhase_ = now;
        if (wrappedScene_ != world().sceneLoads()) {
            wrapHoldControl();
        }
        zelk::autoplay::goThroughMenus(world().ui(), zelk::findPlayer(world()), true);
        if (samples->size() >= wanted && !quitSent_) {
            quitSent_ = true;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    }

    // After every fixed step.
    void afterFixedStep() {
        if (!handled_) {
            return;
        }
        handled_ = false;
        const double now = secondsSince(origin, Clock::now());
        const double phase = (arrival_ - inputPhaseBeforeArrival_) / frameLength;
        samples->push_back({now - arrival_, handledAt_ - arrival_, std::clamp(phase, 0.0, 1.0)});
    }

private:
    void wrapHoldControl() {
        for (const auto& object : world().objects()) {
            engine::UiElement* hold = object->ui();
            if (hold && hold->kind == engine::UiKind::HoldControl) {
                hold->onPress = [this, press = hold->onPress] {
                    pressHandled();
                    if (press) {
                        press();
                    }
                };
                wrappedScene_ = world().sceneLoads();
            }
        }
    }
    void pressHandled() {
        handledAt_ = secondsSince(origin, Clock::now());
        arrival_ = deliverer->arrival();
        // This handler runs in the input phase after the press arrived, before this frame's
        // update: the input phase before the arrival is the last frame's, or the one before
        // when the press came in during the last frame's fixed steps.
        inputPhaseBeforeArrival_ =
            arrival_ >= lastInputPhase_ ? lastInputPhase_ : previousInputPhase_;
        handled_ = true;
    }

    bool started_ = false, quitSent_ = false, handled_ = false;
    std::int64_t wrappedScene_ = -1;
    double lastInputPhase_ = 0, previousInputPhase_ = 0;
    double arrival_ = 0, handledAt_ = 0, inputPhaseBeforeArrival_ = 0;
};

double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

void WindowInputLatency(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const int rate = static_cast<int>(state.range(0));
    const std::size_t wanted = 300;
    std::vector<Sample> samples;
    samples.reserve(wanted + 8);
    int presses = 0;
    double frameLength = 0;
    for (auto _ : state) {
        zelk::GameHarness game(
            {.seed = 5,
             .settings = zelk::SettingsLoader::load(ZELK_SOURCE_DIR "/config/zelk-drift.toml"),
             .tutorialDone = true, // straight to the start screen
             .loadScene = false});
        game.plain.SetInt(zelk::keys::FPS30, rate == 30 ? 1 : 0);
        game.load();
        engine::World& world = game.world;
        const zelk::Settings& settings = game.settings;

        const Clock::time_point origin = Clock::now();
        PressDeliverer deliverer(origin);
        engine::GameObject& probeObject = world.createObject("LatencyProbe");
        probeObject.keepAcrossLoads();
        auto& probe = probeObject.addBehaviour<LatencyProbe>();
        probe.origin = origin;
        probe.deliverer = &deliverer;
        probe.samples = &samples;
        probe.wanted = wanted;
        probe.frameLength = 1.0 / rate;
        world.setFixedStepObserver([&probe] { probe.afterFixedStep(); });

        zelk::window::WindowOptions options;
        options.fontPath = settings.fontPath;
        if (zelk::window::runWindowedGame(world, options, std::cerr) != 0) {
            state.SkipWithError("the window did not open");
            return;
        }
        deliverer.stop();
        world.setFixedStepObserver({});
        presses = deliverer.presses();
        frameLength = world.time().unscaledTime / static_cast<double>(world.time().frameCount);
    }
    if (samples.empty()) {
        state.SkipWithError("no press reached the game");
        return;
    }
    std::vector<double> latency, toHandler, toStep;
    double quarterSum[4] = {}, quarterCount[4] = {};
    for (const Sample& s : samples) {
        latency.push_back(s.latency * 1e3);
        toHandler.push_back(s.toHandler * 1e3);
        toStep.push_back((s.latency - s.toHandler) * 1e3);
        const int quarter = std::min(3, static_cast<int>(s.phase * 4));
        quarterSum[quarter] += s.latency * 1e3;
        ++quarterCount[quarter];
    }
    state.counters["samples"] = static_cast<double>(samples.size());
    state.counters["presses"] = presses;
    state.counters["min_ms"] = quantile(latency, 0);
    state.counters["p50_ms"] = quantile(latency, 0.5);
    state.counters["p95_ms"] = quantile(latency, 0.95);
    state.counters["max_ms"] = quantile(latency, 1);
    state.counters["to_input_p50_ms"] = quantile(toHandler, 0.5);
    state.counters["input_to_step_p50_ms"] = quantile(toStep, 0.5);
    state.counters["frame_ms"] = frameLength * 1e3;
    for (int q = 0; q < 4; ++q) {
        state.counters["q" + std::to_string(q + 1) + "_mean_ms"] =
            quarterCount[q] > 0 ? quarterSum[q] / quarterCount[q] : 0;
    }
}
BENCHMARK(WindowInputLatency)->Arg(60)->Arg(30)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
