// Input latency: from the moment a press of the hold control was made to the moment of the
// fixed step that acts on it (the step's end, placed on its frame's stretch of real time). The
// game hands a press to the step its moment falls in, so with 20 ms steps this is 0 to 20 ms at
// any frame rate.
//   WindowInputLatency/RATE    the interactive loop the binary runs (runWindowedGame: paced to
//                              RATE frames per second, the game's 30 or 60 setting), on the game
//                              scene as the binary builds it, on the display in DISPLAY (run
//                              under xvfb-run on a machine without one). A second thread
//                              delivers Space presses (the hold control's key) into the window's
//                              event queue at random moments, so they arrive at every phase of
//                              the frame; each is timed from its arrival. A frame's stretch ends
//                              where the pacer measured it: the first frame's start plus the
//                              lengths the world was given.
//   HeadlessInputLatency/RATE  the same scene stepped with exact frame lengths, with presses made
//                              at random moments as the console's `press @MS` makes them.
// Both go through the menus as the built-in player does (start, restart after a game over).
// Counters: the latency's quantiles in ms, its mean for each quarter of the frame the press was
// made in, the median wall time from the arrival until the acting step had run (the window
// runs it in the frame after the press, once the wait is over), the mean real frame length, and
// the presses made and timed.

#include "autoplay/AutoplayRun.h"
#include "config/Settings.h"
#include "engine/World.h"
#include "frontend/sdl/WindowApp.h"
#include "game/run/FindPlayer.h"
#include "game/run/PreferenceKeys.h"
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

// Presses Space at random moments (a gap of 60 to 160 ms, so that the arrivals fall evenly
// over the phases of a 16.7 or 33.3 ms frame) and lets go 30 ms later. The arrival time is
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
        std::uniform_int_distribution<int> gapUs(60'000, 160'000);
        while (!stopping_) {
            std::this_thread::sleep_for(std::chrono::microseconds(gapUs(random)));
            if (stopping_) {
                break;
            }
            arrival_ = secondsSince(origin_, Clock::now());
            ++presses_;
            pushSpace(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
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
    double latency;  // the press's moment to the acting step's moment
    double untilRun; // the press's moment to when the acting step had run (wall time)
    double phase;    // where in its frame's stretch the press was made, in frames
};

// On an object kept across scene loads: wraps each scene's hold control so that its press is
// seen, goes through the menus, and (the window) ends the loop when enough presses are timed.
// Moments are seconds on a timeline: the wall clock in the window, the world's real time
// headless.
class LatencyProbe : public engine::Behaviour, public engine::InputObserver {
public:
    Clock::time_point origin;
    bool headless = false;
    std::vector<Sample>* samples = nullptr;
    std::size_t wanted = 0;
    double frameLength = 1.0 / 60;
    // The latest press's moment on the timeline, and where in its frame it was made.
    double pressMoment = -1;
    double pressPhase = 0;
    PressDeliverer* deliverer = nullptr; // the window's

    void update() override {
        if (deliverer && !delivering_) {
            delivering_ = true;
            deliverer->start(); // the window is open now: its event queue takes events
        }
        if (wrappedScene_ != world().sceneLoads()) {
            wrapHoldControl();
        }
        zelk::autoplay::goThroughMenus(world().ui(), zelk::findPlayer(world()), true);
        if (!headless && samples->size() >= wanted && !quitSent_) {
            quitSent_ = true;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    }

    // The running frame's stretch ends here on the timeline (between frames: the next one's
    // begins here).
    double stretchEnd() const { return stretchEnd_; }
    // Presses taken while a menu had all but stopped the game: no step acts on them until play
    // goes on.
    int outOfPlay = 0;

    void frameStarting(std::int64_t micros, const engine::Input&) override {
        const double length = static_cast<double>(micros) / 1e6;
        stretchLength_ = length;
        framesSum_ += length;
        if (headless) {
            // The timeline is the frames' exact lengths added up.
            stretchEnd_ = framesSum_;
            return;
        }
        // The pacer's frame starts are the first one's plus the lengths it measured; this runs
        // a little after each (the events are read first), never before, so the least gap
        // seen places the first start.
        firstStart_ = std::min(firstStart_, secondsSince(origin, Clock::now()) - framesSum_);
        stretchEnd_ = firstStart_ + framesSum_;
    }
    void sceneLoading() override {}
    void uiOperation(const engine::UiOperation&) override {}
    void appPaused(bool) override {}
    void frameEnded() override {}

    // After every fixed step.
    void afterFixedStep() {
        if (!handled_) {
            return;
        }
        handled_ = false;
        const engine::Time& t = world().time();
        if (t.timeScale != 1 || t.frameCount > handledFrame_ + 1) {
            ++outOfPlay;
            return;
        }
        const double frameStart = t.time - static_cast<double>(t.deltaTime);
        const double stretchStart = stretchEnd_ - stretchLength_;
        const double stepMoment =
            stretchStart + (t.fixedTime - frameStart) / static_cast<double>(t.timeScale);
        const double ran = headless ? stepMoment : secondsSince(origin, Clock::now());
        samples->push_back({stepMoment - handledPress_, ran - handledPress_, handledPhase_});
    }

private:
    void wrapHoldControl() {
        for (const auto& object : world().objects()) {
            engine::UiElement* hold = object->ui();
            if (hold && hold->kind == engine::UiKind::HoldControl) {
                hold->onPress = [this, press = hold->onPress] {
                    if (deliverer) {
                        // Taken in the frame whose stretch it was made in.
                        const double length = stretchLength_;
                        pressMoment = deliverer->arrival();
                        pressPhase =
                            length > 0
                                ? std::clamp((pressMoment - stretchEnd_) / length + 1, 0.0, 1.0)
                                : 0.0;
                    }
                    handledPress_ = pressMoment;
                    handledPhase_ = pressPhase;
                    handledFrame_ = world().time().frameCount;
                    handled_ = pressMoment >= 0;
                    if (handled_ && world().time().timeScale != 1) {
                        handled_ = false;
                        ++outOfPlay;
                    }
                    if (press) {
                        press();
                    }
                };
                wrappedScene_ = world().sceneLoads();
            }
        }
    }

    bool quitSent_ = false, handled_ = false, delivering_ = false;
    std::int64_t wrappedScene_ = -1;
    double stretchEnd_ = 0, stretchLength_ = 0, framesSum_ = 0;
    double firstStart_ = 1e30;
    std::int64_t handledFrame_ = 0;
    double handledPress_ = 0, handledPhase_ = 0;
};

double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

// The game scene as the binary builds it, with the probe on a kept object.
struct LatencyScene {
    LatencyScene(int rate, std::vector<Sample>& samples, std::size_t wanted)
        : game({.seed = 5,
                .settings = zelk::SettingsLoader::load(ZELK_SOURCE_DIR "/config/zelk-drift.toml"),
                .tutorialDone = true, // straight to the start screen
                .loadScene = false}),
          world(game.world) {
        game.plain.SetInt(zelk::keys::FPS30, rate == 30 ? 1 : 0);
        game.load();
        engine::GameObject& probeObject = world.createObject("LatencyProbe");
        probeObject.keepAcrossLoads();
        probe = &probeObject.addBehaviour<LatencyProbe>();
        probe->origin = Clock::now();
        probe->samples = &samples;
        probe->wanted = wanted;
        probe->frameLength = 1.0 / rate;
        world.setInputObserver(probe);
        world.setFixedStepObserver([this] { probe->afterFixedStep(); });
    }
    ~LatencyScene() {
        world.setFixedStepObserver({});
        world.setInputObserver(nullptr);
    }

    zelk::GameHarness game;
    engine::World& world;
    LatencyProbe* probe = nullptr;
};

void report(benchmark::State& state, const std::vector<Sample>& samples, int presses, int outOfPlay,
            double frameLength) {
    if (samples.empty()) {
        state.SkipWithError("no press reached the game");
        return;
    }
    std::vector<double> latency, untilRun;
    double quarterSum[4] = {}, quarterCount[4] = {};
    for (const Sample& s : samples) {
        latency.push_back(s.latency * 1e3);
        untilRun.push_back(s.untilRun * 1e3);
        const int quarter = std::min(3, static_cast<int>(s.phase * 4));
        quarterSum[quarter] += s.latency * 1e3;
        ++quarterCount[quarter];
    }
    state.counters["samples"] = static_cast<double>(samples.size());
    state.counters["presses"] = presses;
    state.counters["out_of_play"] = outOfPlay;
    state.counters["min_ms"] = quantile(latency, 0);
    state.counters["p50_ms"] = quantile(latency, 0.5);
    state.counters["p95_ms"] = quantile(latency, 0.95);
    state.counters["max_ms"] = quantile(latency, 1);
    state.counters["ran_p50_ms"] = quantile(untilRun, 0.5);
    state.counters["frame_ms"] = frameLength * 1e3;
    for (int q = 0; q < 4; ++q) {
        state.counters["q" + std::to_string(q + 1) + "_mean_ms"] =
            quarterCount[q] > 0 ? quarterSum[q] / quarterCount[q] : 0;
    }
}

void WindowInputLatency(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const int rate = static_cast<int>(state.range(0));
    const std::size_t wanted = 1000;
    std::vector<Sample> samples;
    samples.reserve(wanted + 8);
    int presses = 0, outOfPlay = 0;
    double frameLength = 0;
    for (auto _ : state) {
        LatencyScene scene(rate, samples, wanted);
        PressDeliverer deliverer(scene.probe->origin);
        scene.probe->deliverer = &deliverer;
        zelk::window::WindowOptions options;
        options.fontPath = scene.game.settings.fontPath;
        if (zelk::window::runWindowedGame(scene.world, options, std::cerr) != 0) {
            state.SkipWithError("the window did not open");
            return;
        }
        deliverer.stop();
        presses = deliverer.presses();
        outOfPlay = scene.probe->outOfPlay;
        const engine::Time& t = scene.world.time();
        frameLength = t.unscaledTime / static_cast<double>(t.frameCount);
    }
    report(state, samples, presses, outOfPlay, frameLength);
}
BENCHMARK(WindowInputLatency)->Arg(60)->Arg(30)->Iterations(1)->Unit(benchmark::kMillisecond);

void HeadlessInputLatency(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const std::size_t wanted = 20000;
    std::vector<Sample> samples;
    samples.reserve(wanted + 8);
    int presses = 0, outOfPlay = 0;
    for (auto _ : state) {
        LatencyScene scene(rate, samples, wanted);
        scene.probe->headless = true;
        engine::World& world = scene.world;
        const double length = 1.0 / rate;
        // Presses 90 to 260 ms apart, held 40 ms, at moments of a microsecond's resolution.
        std::mt19937 random(2026);
        std::uniform_int_distribution<int> gapUs(90'000, 260'000);
        double nextPress = 1.0, release = -1;
        constexpr int pointer = engine::UiSystem::consolePointer + 1;
        while (samples.size() < wanted) {
            const double start = scene.probe->stretchEnd();
            const auto into = [&](double at) {
                return engine::EventTime::at(std::llround((at - start) * 1e6));
            };
            if (release >= 0 && release < start + length) {
                world.ui().releaseHoldControl(pointer, into(release));
                release = -1;
            }
            if (nextPress < start + length) {
                if (world.ui().pressHoldControl(pointer, into(nextPress))) {
                    ++presses;
                    scene.probe->pressMoment = nextPress;
                    scene.probe->pressPhase = (nextPress - start) / length;
                    release = nextPress + 0.04;
                }
                nextPress += gapUs(random) * 1e-6;
            }
            world.runFrame(static_cast<float>(length));
        }
        outOfPlay = scene.probe->outOfPlay;
    }
    report(state, samples, presses, outOfPlay, 1.0 / rate);
}
BENCHMARK(HeadlessInputLatency)->Arg(60)->Arg(30)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
