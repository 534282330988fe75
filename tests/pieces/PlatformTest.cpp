/*
 * Tests a platform's life: it takes its tag from PlatformNombor when laid, changes material when
 * touched, turns into a "DeathZone" when it sinks, and is disabled about five seconds later.
 * PlatformWorld builds one platform, lay() enables it and touch() reports the cube's collision
 * directly, without physics. Two timers can sink it: one starts with a lay during a run, the other
 * with a touch, whose delay depends on the generator's level.
 */
#include "game/pieces/BasicPlatformJibun.h"
#include "game/pieces/ChargingPlatformJibun.h"
#include "run/PlayerFixture.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

struct PlatformWorld : PlayerWorld {
    explicit PlatformWorld(std::int32_t nombor = 0) {
        world.build([&] {
            platform = &world.createObject("platform");
            renderer = &platform->addRenderer();
            anim = &platform->addAnimator();
            jibun = &platform->addBehaviour<BasicPlatformJibun>();
            jibun->PlatformNombor = nombor;
            jibun->jibunGO = platform;
            jibun->jibunAnim = anim;
            // The order matters: the piece picks by index, with normal first, touched second and
            // sinking last.
            jibun->jibunMAT = {&normal, &touched, &sinking};
            jibun->jibunRenderer = renderer;
            // Left disabled so that lay() is the first enable and finds every field set.
            platform->setActive(false);
        });
    }
    void lay() { platform->setActive(true); }
    void touch() { jibun->collisionEnter(*cube); }
    // Seconds until the platform shows "DeathZone", stepping 0.02 s (capped).
    float secondsToSink() {
        // The cap of 1000 steps is 20 s, beyond the longest life tested (15 s). A platform that
        // never sinks gives -1, which fails the callers' time checks.
        for (int n = 1; n <= 1000; ++n) {
            steps(1);
            if (platform->compareTag("DeathZone")) {
                return n * step;
            }
        }
        return -1;
    }

    engine::Material normal, touched, sinking;
    engine::GameObject* platform = nullptr;
    engine::MeshRenderer* renderer = nullptr;
    engine::Animator* anim = nullptr;
    BasicPlatformJibun* jibun = nullptr;
};

TEST(BasicPlatform, TheTagFollowsPlatformNombor) {
    const char* tags[] = {
        "BasicPlatform",         "BasicPlatformTurnRight", "BasicPlatformTurnLeft",
        "BasicPlatformJump",     "BasicPlatformJumpDown",  "SpikePlatform",
        "FakePlatformTurnRight", "FakePlatformTurnLeft",   "ChargingPlatform"};
    for (std::int32_t n = 0; n <= 8; ++n) {
        PlatformWorld w(n);
        w.lay();
        EXPECT_EQ(w.platform->tag(), tags[n]);
        EXPECT_EQ(w.anim->getFloat("Speed"), 1.0f);
        EXPECT_EQ(w.jibun->thePlatformManager, w.generator);
    }
    // 12 has no tag of its own, so the platform keeps the one it was given.
    PlatformWorld other(12);
    other.platform->setTag("Kept");
    other.lay();
    EXPECT_EQ(other.platform->tag(), "Kept");
    EXPECT_EQ(other.renderer->material, &other.normal);
}

TEST(BasicPlatform, AnUntouchedPlatformLaidInARunSinksAfterItsLifeAndThenDisables) {
    for (const auto& [nombor, life] : {std::pair{0, 7.6f}, std::pair{8, 15.0f}}) {
        PlatformWorld w(nombor);
        // The life timer needs a run in progress; without it the platform would wait for a touch.
        w.running();
        w.lay();
        EXPECT_NEAR(w.secondsToSink(), life, 0.05f); // two waits, each up to a step late
        EXPECT_EQ(w.renderer->material, &w.sinking);
        EXPECT_EQ(w.anim->getFloat("Speed"), -2.0f);
        EXPECT_TRUE(w.anim->enabled());
        // 249 steps are 4.98 s after sinking and three more make 5.04 s, on either side of the
        // five seconds until it is disabled.
        w.steps(249);
        EXPECT_TRUE(w.platform->activeSelf());
        w.steps(3);
        EXPECT_FALSE(w.platform->activeSelf());
    }
}

TEST(BasicPlatform, BeforeTheRunAPlatformLivesUntilItIsTouched) {
    PlatformWorld w;
    w.lay();
    // 600 steps are 12 s, well past the 7.6 s the same platform would last if laid during a run.
    w.steps(600);
    EXPECT_EQ(w.platform->tag(), "BasicPlatform");
    EXPECT_FALSE(w.anim->enabled());
    w.touch();
    EXPECT_NEAR(w.secondsToSink(), 8.5f, 0.03f); // level 0
}

TEST(BasicPlatform, ATouchedPlatformSinksByTheLevelReadAfterTheLay) {
    for (const auto& [level, delay] :
         {std::pair{1, 5.0f}, std::pair{3, 4.45f}, std::pair{5, 8.5f}, std::pair{-1, 8.5f}}) {
        PlatformWorld w;
        w.lay(); // before the run: only the touch sinks it
        // Set after the lay, so a delay chosen at enable would use the wrong level.
        w.generator->currentLevel = level;
        w.touch();
        EXPECT_EQ(w.renderer->material, &w.touched);
        EXPECT_NEAR(w.secondsToSink(), delay, 0.03f) << level;
    }
}

TEST(BasicPlatform, EachTouchReportsToTheGenerator) {
    PlatformWorld w;
    w.lay();
    w.generator->totalPlatformNombor = 3;
    w.generator->ForLoopMax = 10;
    w.touch();
    w.touch();
    // Each of the two touches takes one from the total: 3 - 2 = 1.
    EXPECT_EQ(w.generator->totalPlatformNombor, 1); // no pools: nothing laid back
    engine::GameObject& other = w.world.createObject("other");
    // This object carries no "Player" tag, so its collision must not count.
    w.jibun->collisionEnter(other);
    EXPECT_EQ(w.generator->totalPlatformNombor, 1);
}

TEST(BasicPlatform, WithoutAGeneratorATouchSkipsTheReportAndThePlatformStillSinks) {
    // A bare world instead of PlayerWorld, so there is no generator to find. Renderer, animator
    // and materials stay unset too, and the touch must still lead to sinking.
    engine::World world;
    BasicPlatformJibun* jibun = nullptr;
    engine::GameObject* platform = nullptr;
    world.build([&] {
        platform = &world.createObject("platform");
        jibun = &platform->addBehaviour<BasicPlatformJibun>();
        jibun->jibunGO = platform;
    });
    world.runFrame(0);
    engine::GameObject& cube = world.createObject("cube");
    cube.setTag("Player");
    jibun->collisionEnter(cube);
    // 430 steps are 8.6 s, just past the 8.5 s delay.
    for (int n = 0; n < 430; ++n) {
        world.runFrame(0.02f);
    }
    EXPECT_TRUE(platform->compareTag("DeathZone"));
}

TEST(BasicPlatform, AChargingPlatformKeepsItsColourUntilItSinks) {
    PlatformWorld w(8);
    engine::Material colour;
    w.renderer->material = &colour;
    w.lay();
    w.touch();
    EXPECT_EQ(w.renderer->material, &colour);
    // Called for its stepping, not its result: it runs until the platform has sunk.
    w.secondsToSink();
    EXPECT_EQ(w.renderer->material, &w.sinking);
}

TEST(BasicPlatform, DisablingEndsEverySequence) {
    PlatformWorld w;
    w.running();
    w.lay();
    w.touch();
    w.steps(10);
    // Disabled 0.2 s in, with both the life timer and the touch timer running.
    w.platform->setActive(false);
    w.lay();      // a fresh life from the pool
    // The 300 steps are 6 s, short of the 7.6 s life the second lay starts, so the new timer
    // cannot sink it here either.
    w.steps(300); // the old sequences would have sunk it by now
    EXPECT_EQ(w.platform->tag(), "BasicPlatform");
}

} // namespace
} // namespace zelk::testing
