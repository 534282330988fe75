#include "engine/World.h"

#include <gtest/gtest.h>

namespace {
struct Case {
    const char* name;
    float frameLength;
    float timeScale;
    int frames;
    std::int64_t expectedSteps;
};
} // namespace

std::string caseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

class FixedSteps : public ::testing::TestWithParam<Case> {};

TEST_P(FixedSteps, StepsFollowGameTime) {
    const Case c = GetParam();
    engine::World world;
    world.time().timeScale = c.timeScale;
    for (int i = 0; i < c.frames; ++i) {
        world.runFrame(c.frameLength);
    }
    EXPECT_EQ(world.time().fixedStepCount, c.expectedSteps);
}

INSTANTIATE_TEST_SUITE_P(FrameLengthsAndScales, FixedSteps,
                         ::testing::Values(Case{"SecondAt60", 1.0f / 60, 1, 60, 50},
                                           Case{"SecondAt30", 1.0f / 30, 1, 30, 50},
                                           Case{"SecondAt120", 1.0f / 120, 1, 120, 50},
                                           Case{"OneStepPerFrame", 0.02f, 1, 10, 10},
                                           Case{"SlowedToATenth", 1.0f / 60, 0.1f, 60, 5},
                                           Case{"MenusOpen", 1.0f / 60, 0.0001f, 60, 0},
                                           // Each long frame is capped at 0.333 s of game time.
                                           Case{"LongFramesCapped", 1.0f, 1, 3, 49}),
                         caseName);

TEST(Time, FrameLengthIsScaledAndCapped) {
    engine::World world;
    world.time().timeScale = 0.5f;
    world.runFrame(0.1f);
    EXPECT_FLOAT_EQ(world.time().deltaTime, 0.05f);
    EXPECT_FLOAT_EQ(world.time().unscaledDeltaTime, 0.1f);
    world.time().timeScale = 1;
    world.runFrame(5.0f);
    EXPECT_FLOAT_EQ(world.time().deltaTime, world.time().maximumDeltaTime);
}

TEST(Time, FixedStepHooksSeeTheFixedClock) {
    engine::World world;
    struct Probe : engine::Behaviour {
        float seenLength = 0;
        void fixedUpdate() override { seenLength = world().time().frameLength(); }
    };
    auto& probe = world.createObject("probe").addBehaviour<Probe>();
    world.runFrame(0.05f);
    EXPECT_FLOAT_EQ(probe.seenLength, 0.02f);
}

TEST(Time, AnAnimatorPlaysAtTheRateOfItsSpeedParameter) {
    engine::World world;
    engine::GameObject& object = world.createObject("platform");
    engine::AnimationClip clip;
    clip.length = 100;
    clip.offsetAt = [](const engine::AnimationClip&, float t) { return engine::Vec3{t, 0, 0}; };
    engine::Animator& animator = object.addAnimator();
    animator.setClip(&clip);
    animator.setSpeedParameter("Speed");
    animator.setFloat("Other", 5);
    // Each step: what is set before it, then one second of play; the clip time after it.
    struct Step {
        const char* set;
        float value;
        const char* speedParameter;
        float clipTime;
    };
    const Step steps[] = {
        {nullptr, 0, "Speed", 0},  // not set yet: reads as 0
        {"Speed", 2, "Speed", 2},  // set later
        {"Speed", 3, "Speed", 5},  // changed
        {nullptr, 0, "Other", 10}, // another parameter
        {"Third", 1, "Third", 11}, // a parameter set after the others
        {"Other", -4, "Other", 7}, // and back
    };
    for (const Step& step : steps) {
        if (step.set) {
            animator.setFloat(step.set, step.value);
        }
        animator.setSpeedParameter(step.speedParameter);
        animator.advance(object, 1, 1);
        EXPECT_EQ(object.animationOffset().x, step.clipTime) << step.speedParameter;
    }
}

namespace {
// Lowers the time scale in a fixed step, as the game over does from its death contact, and
// starts a wait there.
struct SlowsDownInAStep : engine::Behaviour {
    engine::WaitForSeconds wait{0.00005f};
    int steps = 0;
    bool slowed = false, waitOver = false;
    void fixedUpdate() override {
        ++steps;
        if (steps == 3) {
            world().time().timeScale = 0.0001f;
            slowed = true;
            startRoutine(waitThenMark());
        }
    }
    engine::Routine waitThenMark() {
        co_await wait;
        waitOver = true;
    }
};
} // namespace

TEST(Time, AScaleSetInAFixedStepAppliesToTheRestOfThatFrame) {
    // 0.1 s frames take five steps each; the third step of the first frame slows the game down.
    engine::World world;
    auto& slow = world.createObject("slow").addBehaviour<SlowsDownInAStep>();
    world.runFrame(0.1f);
    ASSERT_TRUE(slow.slowed);
    EXPECT_EQ(slow.steps, 3); // the frame's last two steps would have run at full speed
    EXPECT_NEAR(world.time().deltaTime, 0.06 + 0.04 * 0.0001, 1e-6);
    // The wait is 0.00005 s of game time: half a second of real time at this scale from the
    // step (0.04 s of real time before the frame's end), not over already because the frame's
    // clock ran ahead of the step's.
    EXPECT_FALSE(slow.waitOver);
    int frames = 0;
    while (!slow.waitOver && frames < 100) {
        world.runFrame(0.01f);
        ++frames;
    }
    EXPECT_NEAR(0.04 + frames * 0.01, 0.5, 0.011);
    EXPECT_EQ(slow.steps, 3);
}
