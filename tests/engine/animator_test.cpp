/*
 * Checks when an animator leaves the world's list of animating objects and when it plays again.
 * The clips are plain functions whose x offset is proportional to clip time, so a test runs frames
 * and reads the time played from the object's animation offset.
 */
#include "engine/World.h"

#include <gtest/gtest.h>

namespace {

engine::Vec3 along(const engine::AnimationClip&, float t) {
    return {t, 0, 0};
}
engine::Vec3 twiceAlong(const engine::AnimationClip&, float t) {
    return {2 * t, 0, 0};
}
const engine::AnimationClip oneSecond{1, false, &along};
const engine::AnimationClip oneSecondTwice{1, false, &twiceAlong};

} // namespace

// An animator at the end of its clip leaves the frame's list; every change of what it plays
// from brings it back, as if it had been advanced all along.
TEST(Animator, OneAtRestPlaysAgainOnEveryChangeOfWhatItPlaysFrom) {
    // Each case starts at rest at clip time 1 and then runs one frame of 0.1 s. Played backwards
    // it shows 0.9; the doubled clip at time 1 shows 2; the foreign offset of 5 is overwritten
    // with 1; switching the object off and on starts the clip over, giving 0.1.
    const struct {
        const char* change;
        void (*apply)(engine::GameObject& object, engine::Animator& animator);
        float offsetAfterAFrame;
    } cases[] = {
        {"its parameter", [](auto&, auto& a) { a.setFloat("Speed", -1); }, 0.9f},
        {"its speed", [](auto&, auto& a) { a.setSpeed(-1); }, 0.9f},
        {"its speed parameter", [](auto&, auto& a) { a.setSpeedParameter("Back"); }, 0.9f},
        {"its clip", [](auto&, auto& a) { a.setClip(&oneSecondTwice); }, 2},
        {"the offset set from elsewhere",
         [](auto& o, auto&) {
             o.setAnimationOffset({5, 0, 0});
         },
         1},
        {"its object switched off and on",
         [](auto& o, auto&) {
             o.setActive(false);
             o.setActive(true);
         },
         0.1f},
    };
    for (const auto& c : cases) {
        engine::World world;
        engine::GameObject& object = world.createObject("platform");
        engine::Animator& animator = object.addAnimator();
        animator.setClip(&oneSecond);
        animator.setSpeedParameter("Speed");
        animator.setFloat("Speed", 1);
        animator.setFloat("Back", -1);
        // Fifteen frames of 0.1 s make 1.5 s, well past the 1 s clip, so the offset holds at its
        // end value.
        for (int i = 0; i < 15; ++i) {
            world.runFrame(0.1f);
        }
        ASSERT_EQ(object.animationOffset().x, 1.0f) << c.change;
        EXPECT_EQ(world.activeLists().animatingObjects().size(), 0u) << c.change;
        c.apply(object, animator);
        world.runFrame(0.1f);
        EXPECT_NEAR(object.animationOffset().x, c.offsetAfterAFrame, 1e-5f) << c.change;
    }
}

TEST(Animator, OneSwitchedOffRestsUntilSwitchedOn) {
    engine::World world;
    engine::GameObject& object = world.createObject("menu");
    engine::Animator& animator = object.addAnimator();
    animator.setClip(&oneSecond);
    animator.setEnabled(false);
    world.runFrame(0.1f);
    EXPECT_EQ(world.activeLists().animatingObjects().size(), 0u);
    animator.setEnabled(true);
    // The result is 0.1 and not 0.2: no clip time passed while the animator was off.
    world.runFrame(0.1f);
    EXPECT_NEAR(object.animationOffset().x, 0.1f, 1e-6f);
}
