/*
 * Plays the real game scene headless with fixed seeds, so a failure repeats. One run is steered by
 * the autoplay bot for a minute under an invariant checker, another is left alone until the cube
 * falls. The remaining tests cover the JSON dumps, the simulated trigger contacts and a reload of
 * the scene, reading state through the harness and the dumps.
 */
#include "checks/InvariantChecker.h"
#include "console/dumps/RunDumps.h"
#include "game/scene/GameScene.h"
#include "run/RunFixture.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelk::testing {
namespace {

TEST(AutoplayRun, ASeededMinuteKeepsTheRunsInvariants) {
    GameWorld game(4);
    // Checked after every fixed step; the pool bound is the one a minute of play stays under.
    checks::InvariantChecker checker(game.world, checks::InvariantLimits{.poolCopies = 80});
    // Attached before the first frame, so the fixed steps of the scene's start are checked too.
    checker.attach();
    autoplay::Autoplay bot(game.world);
    bot.setEnabled(true);
    game.frames(1);
    ASSERT_TRUE(game.world.ui().clickAction("BeginGame"));
    PlayerController& p = game.player();
    const std::int64_t stepsBefore = game.world.time().fixedStepCount;
    // 3600 frames of 1/60 s make the minute. The bot acts before each frame so that the frame sees
    // its taps, and the asserts inside the loop stop at the first bad frame, while the state still
    // shows the cause.
    for (int n = 0; n < 60 * 60; ++n) {
        bot.beforeFrame();
        game.world.runFrame(frame60);
        ASSERT_TRUE(checker.ok()) << checker.violation()->what << " at frame "
                                  << checker.violation()->frame;
        ASSERT_FALSE(std::isnan(p.scoreVal));
        ASSERT_TRUE(p.alive) << p.deathCause << " at " << game.world.time().time;
    }
    // At least, not exactly: the checker was already counting during the frame that ran before
    // stepsBefore was read.
    EXPECT_GE(checker.checks(), game.world.time().fixedStepCount - stepsBefore);
    const nlohmann::json run = dumps::dumpRun(game.world);
    EXPECT_GE(run["level"].get<int>(), 3);
    EXPECT_GT(bot.stats().taps, 20);
    ASSERT_EQ(run["poolCopies"].size(), 11u);
    for (const auto& [pool, copies] : run["poolCopies"].items()) {
        EXPECT_LE(copies.get<int>(), 80) << pool;
    }
}

TEST(AutoplayRun, WithoutTheBotTheFirstCornerDropsTheCubeToTheDeathZone) {
    GameWorld game(4);
    game.begin();
    // The 30 s cap keeps the loop finite if the cube never dies; the expectation after it then
    // fails.
    for (int n = 0; n < 60 * 30 && game.player().alive; ++n) {
        game.world.runFrame(frame60);
    }
    EXPECT_FALSE(game.player().alive);
    EXPECT_NE(game.player().deathCause.find("DeathZone"), std::string::npos);
    const nlohmann::json run = dumps::dumpRun(game.world);
    EXPECT_FALSE(run["alive"].get<bool>());
    EXPECT_EQ(run["deathCause"], game.player().deathCause);
}

TEST(RunDumps, TriggerContactActsLikeAVolumeAndDumpsNameTheFields) {
    GameWorld game;
    game.seconds(1.2f);
    // The last argument is the side of the contact: true enters the volume and opens the turn
    // window, false leaves it and closes it.
    ASSERT_TRUE(dumps::triggerContact(game.world, "BasicPlatformTurnLeft", true));
    EXPECT_TRUE(dumps::dumpPlayer(game.world)["canTurnLeft"].get<bool>());
    ASSERT_TRUE(dumps::triggerContact(game.world, "BasicPlatformTurnLeft", false));
    EXPECT_FALSE(dumps::dumpPlayer(game.world)["canTurnLeft"].get<bool>());
    // The probe is never found by tag as a scene object.
    EXPECT_EQ(game.world.findWithTag("BasicPlatformTurnLeft"), nullptr);

    const nlohmann::json generator = dumps::dumpGenerator(game.world);
    for (const char* field : {"currentLevel", "nextLevel", "ForLoopMax", "totalPlatformNombor",
                              "FirstUp", "FourthHigh", "changingDirectionBool", "currentVect"}) {
        EXPECT_TRUE(generator.contains(field)) << field;
    }
    EXPECT_EQ(dumps::dumpCamera(game.world)["position"].size(), 3u);
    EXPECT_EQ(dumps::dumpRun(game.world)["seed"], 1);

    // A world without a scene has no player to touch, so the contact reports false, while the run
    // dump still works and gives alive as true.
    engine::World empty;
    EXPECT_FALSE(dumps::triggerContact(empty, "Coin", true));
    EXPECT_TRUE(dumps::dumpRun(empty)["alive"].get<bool>());
}

TEST(GameSceneReload, ARestartBuildsAFreshRun) {
    GameWorld game;
    game.begin();
    game.seconds(2);
    game.world.loadScene(gameSceneName);
    // Gives the new scene time to load and start. The player and generator are asked for again
    // afterwards, so the checks read the rebuilt run, which must wait for its start button.
    game.seconds(1.2f);
    EXPECT_FALSE(game.player().beginGame);
    EXPECT_EQ(game.generator().currentLevel, 0);
    EXPECT_TRUE(game.world.ui().clickAction("BeginGame"));
}

} // namespace
} // namespace zelk::testing
