// Frame pacing with a fake clock, and the synthesised sounds.

#include "DemoScene.h"
#include "FakeInputWake.h"
#include "frontend/sdl/FramePacer.h"
#include "frontend/sdl/PumpingPacerClock.h"
#include "frontend/sdl/audio/Synth.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace zelk::window;

namespace {

// Time moves only when the pacer sleeps or a frame "works".
class FakeClock : public PacerClock {
public:
    double t = 100;
    double slept = 0;
    double now() override { return t; }
    void sleep(double seconds) override {
        t += seconds;
        slept += seconds;
    }
};

// Its naps end `napLate` seconds after they were asked to, as a loaded machine's do; its
// exact sleeps end on the moment. Records which it was asked for.
class LateNapClock : public PacerClock {
public:
    double t = 100, napLate = 0;
    std::vector<double> naps, sleeps;
    double now() override { return t; }
    void sleep(double seconds) override {
        sleeps.push_back(seconds);
        t += seconds;
    }
    void nap(double seconds) override {
        naps.push_back(seconds);
        t += seconds + napLate;
    }
};

} // namespace

TEST(PumpingPacerClock, WithoutAConnectionToWaitOnItNapsInSlicesAndSleepsExactlyOnlyAtTheEnd) {
    // However late each nap ends, the wait ends on its moment, with one exact sleep no longer
    // than a slice: the slices before it need not end on time, so they do not spin.
    for (double late : {0.0, 30e-6, 400e-6}) {
        for (double wait : {0.0004, 0.0010, 0.0016, 0.0125}) {
            LateNapClock clock;
            clock.napLate = late;
            FakeInputWake input(clock.t);
            input.waitable = false;
            input.arrivals = {100 + wait / 3};
            PumpingPacerClock pumping(clock, input);
            pumping.sleep(wait);
            EXPECT_NEAR(clock.t, 100 + wait, 1e-9) << wait << " late " << late;
            ASSERT_EQ(clock.sleeps.size(), 1u) << wait << " late " << late;
            EXPECT_LE(clock.sleeps.back(), PumpingPacerClock::slice + 1e-12);
            for (double n : clock.naps) {
                EXPECT_LE(n, PumpingPacerClock::slice + 1e-12);
            }
            EXPECT_EQ(clock.naps.empty(), wait <= PumpingPacerClock::slice);
            ASSERT_EQ(input.readAt.size(), 1u);
            EXPECT_LE(input.readAt[0] - input.arrivals[0], PumpingPacerClock::slice + late + 1e-9);
            EXPECT_EQ(input.waits, 0);
        }
    }
}

TEST(PumpingPacerClock, WithAConnectionToWaitOnItWakesOnlyForInputAndEndsOnTheMoment) {
    // Input comes twice close together, once mid-wait and once in the last slice; a pad
    // plugged in mid-wait turns the rest of the wait into slices.
    struct Case {
        const char* name;
        double wakeLate;
        double padAt; // 0: none
    };
    const Case cases[] = {{"on time", 0, 0},
                          {"waking late", 30e-6, 0},
                          {"waking very late", 400e-6, 0},
                          {"a pad comes in", 0, 100.006}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LateNapClock clock;
        FakeInputWake input(clock.t);
        input.wakeLate = c.wakeLate;
        input.arrivals = {100.0030, 100.0031, 100.0090, 100.0121};
        input.padAt = c.padAt;
        PumpingPacerClock pumping(clock, input);
        pumping.sleep(0.0125);
        EXPECT_NEAR(clock.t, 100.0125, 1e-9);
        ASSERT_EQ(clock.sleeps.size(), 1u);
        EXPECT_LE(clock.sleeps.back(), PumpingPacerClock::slice + 1e-12);
        ASSERT_EQ(input.readAt.size(), input.arrivals.size()) << "everything is read in the wait";
        for (std::size_t i = 0; i < input.arrivals.size(); ++i) {
            EXPECT_LE(input.readAt[i] - input.arrivals[i],
                      PumpingPacerClock::slice + c.wakeLate + 1e-9)
                << i;
        }
        if (c.padAt == 0) {
            EXPECT_TRUE(clock.naps.empty()) << "no slices";
            EXPECT_LE(input.waits, 4) << "a wake-up per input that came, and one at the end";
        } else {
            EXPECT_FALSE(clock.naps.empty());
        }
    }
}

TEST(FramePacer, TheGameRunsAtTheSameSpeedAtThirtySixtyAndOneHundredTwentyFramesASecond) {
    float cubeX[3];
    std::int64_t steps[3];
    const int rates[3] = {30, 60, 120};
    for (int i = 0; i < 3; ++i) {
        engine::World world;
        demo::DemoHandles& scene = demo::loadDemoScene(world, 5);
        world.runFrame(0);
        ASSERT_TRUE(world.ui().clickAction("BeginGame"));
        FakeClock clock;
        FramePacer pacer(clock);
        int frames = 0;
        while (clock.t < 100 + 3.0) {
            const float dt = pacer.beginFrame();
            world.runFrame(dt);
            clock.t += 0.004; // the frame's own work
            pacer.endFrame(rates[i], false);
            ++frames;
        }
        EXPECT_NEAR(frames, rates[i] * 3, 2) << rates[i];
        cubeX[i] = scene.player->position().x;
        steps[i] = world.time().fixedStepCount;
    }
    EXPECT_NEAR(steps[0], steps[1], 2);
    EXPECT_NEAR(steps[1], steps[2], 2);
    EXPECT_NEAR(cubeX[0], cubeX[2], 0.2f);
}

TEST(FramePacer, SleepsOnlyWhatIsLeftOfTheFrameAndNotAtAllWhenVsyncPaces) {
    FakeClock clock;
    FramePacer pacer(clock);
    EXPECT_EQ(pacer.beginFrame(), 0.0f) << "no frame before the first";
    clock.t += 0.010;
    pacer.endFrame(60, false);
    EXPECT_NEAR(clock.slept, 1.0 / 60 - 0.010, 1e-9);
    // Lengths go out in whole steps, what is left over carried into the next frame.
    const double first = std::round((1.0 / 60) / FramePacer::lengthStep) * FramePacer::lengthStep;
    EXPECT_NEAR(pacer.beginFrame(), first, 1e-7);
    clock.slept = 0;
    pacer.endFrame(60, true);
    EXPECT_EQ(clock.slept, 0);
    double given = first;
    for (int frame = 0; frame < 599; ++frame) {
        clock.t += 1.0 / 60;
        given += pacer.beginFrame();
    }
    EXPECT_NEAR(given, 10.0, FramePacer::lengthStep) << "ten seconds of frames add up to ten";
    // What the game is handed, in whole microseconds: exactly whole steps, however uneven the
    // frames, adding up to the real time.
    const auto stepMicros = std::llround(FramePacer::lengthStep * 1e6);
    std::int64_t micros = 0;
    const double before = clock.t;
    for (int frame = 0; frame < 600; ++frame) {
        clock.t += 0.0161 + 0.0013 * (frame % 7) / 6.0;
        pacer.beginFrame();
        EXPECT_EQ(pacer.frameMicros() % stepMicros, 0) << "frame " << frame;
        micros += pacer.frameMicros();
    }
    EXPECT_NEAR(static_cast<double>(micros) / 1e6, clock.t - before, FramePacer::lengthStep);
    // A stall counts as the longest frame, so the game does not leap.
    clock.t += 5;
    EXPECT_EQ(pacer.beginFrame(), FramePacer::longestFrame);
    EXPECT_EQ(FramePacer::effectiveRate(-1), FramePacer::defaultFrameRate);
    EXPECT_EQ(FramePacer::effectiveRate(30), 30);
}

TEST(Synth, EverySoundIsAudibleUnclippedAndTheSameOnEveryStart) {
    for (int i = 0; i < static_cast<int>(Sound::Count); ++i) {
        const auto samples = synthesise(static_cast<Sound>(i));
        ASSERT_FALSE(samples.empty()) << i;
        EXPECT_EQ(samples.size() % 2, 0u) << "stereo pairs";
        int peak = 0;
        for (std::int16_t s : samples) {
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        // Audible, and within the sound's share of the headroom, so a full mix cannot clip.
        const float share = static_cast<Sound>(i) == Sound::Music ? musicPeak : effectPeak;
        EXPECT_GT(peak, static_cast<int>(32767 * share * 0.7f)) << i;
        EXPECT_LE(peak, static_cast<int>(32767 * share + 1)) << i;
        EXPECT_EQ(samples, synthesise(static_cast<Sound>(i))) << i;
    }
}

TEST(Synth, TheMusicLoopsWithoutAClickAndEffectsAreShort) {
    const auto music = synthesise(Sound::Music);
    const double seconds = static_cast<double>(music.size()) / 2 / synthRate;
    EXPECT_GT(seconds, 10);
    // The seam: the last and first samples are both near silence.
    EXPECT_LT(std::abs(music.front()), 300);
    EXPECT_LT(std::abs(music[music.size() - 2]), 300);
    for (int i = 1; i < static_cast<int>(Sound::Count); ++i) {
        const Sound s = static_cast<Sound>(i);
        EXPECT_LE(synthesise(s).size() / 2, static_cast<std::size_t>(synthRate))
            << "a second at most";
    }
}

TEST(Synth, TheMusicStopsPartWayWhenAskedSoAClosingDeviceNeedNotWaitForIt) {
    // What the device's music worker is handed: once the flag is up, nothing more is made.
    std::atomic<bool> stop{true};
    EXPECT_TRUE(synthesise(Sound::Music, &stop).empty());
    stop = false;
    EXPECT_EQ(synthesise(Sound::Music, &stop), synthesise(Sound::Music));
}

TEST(Synth, ASingleNoteFollowsItsClosedFormSampleBySample) {
    // A one-note effect is sin(phase) shaped towards a soft square, under an attack, an
    // exponential decay and a release, normalised to its peak: evaluated directly here in
    // double, against the running products the synthesiser steps along.
    struct Case {
        Sound sound;
        int midi;
        float seconds, shape, peak;
    } cases[] = {
        {Sound::Click, 84, 0.05f, 0.2f, effectPeak * 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(cases)));
        const auto samples = synthesise(c.sound);
        const std::size_t count = samples.size() / 2;
        const double hz = 440.0 * std::pow(2.0, (c.midi - 69) / 12.0);
        std::vector<double> wave(count);
        double loudest = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / synthRate;
            const double s = std::sin(2 * M_PI * hz * static_cast<double>(i + 1) / synthRate);
            const double v = s + (std::tanh(4 * s) * 0.8 - s) * c.shape;
            const double env = std::min(1.0, t / 0.005) * std::exp(-3.5 * t / c.seconds) *
                               std::min(1.0, (c.seconds - t) * 200);
            wave[i] = v * env;
            loudest = std::max(loudest, std::abs(wave[i]));
        }
        int worst = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const double expected = wave[i] * c.peak * 32767 / loudest;
            EXPECT_EQ(samples[2 * i], samples[2 * i + 1]) << "a centred note";
            worst = std::max(worst, static_cast<int>(std::abs(samples[2 * i] - expected) + 0.5));
        }
        EXPECT_LE(worst, 2) << static_cast<int>(c.sound);
    }
}

TEST(Synth, ClipNamesFindTheirSounds) {
    struct Case {
        const char* clip;
        Sound sound;
    } cases[] = {
        {"music", Sound::Music},       {"BackgroundMusic", Sound::Music},
        {"coin", Sound::Coin},         {"CoinPickup", Sound::Coin},
        {"powerUp", Sound::PowerUp},   {"jumpUp", Sound::JumpUp},
        {"jumpDown", Sound::JumpDown}, {"turn", Sound::Turn},
        {"refused", Sound::Refused},   {"levelUp", Sound::LevelUp},
        {"gameOver", Sound::GameOver}, {"click", Sound::Click},
        {"purchase", Sound::Purchase}, {"reward", Sound::Reward},
        {"whatever", Sound::Count},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(cases)));
        EXPECT_EQ(soundForClip(c.clip), c.sound) << c.clip;
    }
}
