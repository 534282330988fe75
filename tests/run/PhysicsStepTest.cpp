/*
 * Checks the player's fixed step against figures worked out by hand for speed, score, level,
 * energy and the death zone. Calling fixedUpdate() runs the controller's step alone, while steps()
 * runs whole world frames, which timed sequences such as the start button's wait need. Until
 * beginGame is set a step leaves the run untouched; after that, ContinueMovement decides between
 * sliding, which earns score, level and charge, and standing still, where a hold drains the bar.
 * Levelling up feeds back into the speed, the jump sizes and the generator's settings. Loading
 * from the stores and the choice of skin are tested here too.
 */
#include "run/PlayerFixture.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

TEST(PlayerLoading, AbsentKeysGiveAZeroBalanceAndBestScore) {
    PlayerWorld w;
    EXPECT_EQ(w.player->CoinCount, 0);
    EXPECT_EQ(w.coins->text, "0");
    EXPECT_EQ(w.player->highScore, 0.0f);
    EXPECT_EQ(w.encrypted.initialisations, 1);
    EXPECT_TRUE(w.player->forwardingXMode);
}

TEST(PlayerLoading, StoredBalanceAndBestScoreAreRead) {
    PlayerWorld w;
    w.encrypted.values["CoinCountPP"] = 42;
    w.encrypted.values["HighScore"] = 17;
    // The fixture's first frame has already run start() on empty stores, so values put in
    // afterwards need a second call to be read.
    w.player->start();
    EXPECT_EQ(w.coins->text, "42");
    EXPECT_EQ(w.player->highScore, 17.0f);
}

TEST(PlayerPhysicsStep, BeforeTheRunOnlyTheStepLengthIsRecorded) {
    PlayerWorld w;
    w.slider->setValue(0.5f);
    w.body->velocity = {1, 2, 3};
    w.steps(10);
    EXPECT_FLOAT_EQ(w.player->GlobalFixedDeltaTime, step);
    EXPECT_EQ(w.body->velocity, (engine::Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(w.slider->value(), 0.5f);
    EXPECT_EQ(w.player->scoreVal, 0.0f);
    EXPECT_EQ(w.player->levelVal, 0.0f);
    EXPECT_EQ(w.deathZone->position(), (engine::Vec3{0, 0, 0}));
}

TEST(PlayerPhysicsStep, TheStartButtonWaitsASecondBeforeTheCubeSlides) {
    PlayerWorld w;
    w.player->BeginGame();
    EXPECT_TRUE(w.body->useGravity);
    EXPECT_EQ(w.player->tempoDeathZone.y, -10.0f);
    // 49 steps make 0.98 s and two more 1.02 s, which brackets the one-second wait without relying
    // on the exact step that ends it.
    w.steps(49);
    EXPECT_FALSE(w.player->beginGame);
    w.steps(2);
    EXPECT_TRUE(w.player->beginGame);
    EXPECT_TRUE(w.player->ContinueMovement);
    EXPECT_FLOAT_EQ(w.body->velocity.x, 4);
}

TEST(PlayerPhysicsStep, SlidingFollowsTheHeadingAndKeepsTheVerticalVelocity) {
    struct Case {
        bool px, nx, pz, nz;
        engine::Vec3 velocity;
    };
    for (const Case& c :
         {Case{true, false, false, false, {4, -1, 0}}, Case{false, true, false, false, {-4, -1, 0}},
          Case{false, false, true, false, {0, -1, 4}},
          Case{false, false, false, true, {0, -1, -4}}}) {
        PlayerWorld w;
        w.running();
        w.player->forwardingXMode = c.px;
        w.player->backwardingXMode = c.nx;
        w.player->forwardingZMode = c.pz;
        w.player->backwardingZMode = c.nz;
        // Both 9s must be replaced, the one across the heading with 0, or the cube would drift
        // sideways. The -1 has to survive, since falling depends on it.
        w.body->velocity = {9, -1, 9};
        w.player->fixedUpdate();
        EXPECT_EQ(w.body->velocity, c.velocity);
    }
}

TEST(PlayerPhysicsStep, TheLevelBarFillsIn715StepsAndTheNextStepLevelsUpWithoutScore) {
    PlayerWorld w;
    w.running();
    w.generator->ForLoopMax = 29;
    // 715 steps are 14.3 s, worth 14.3 * 0.8333 = 11.92 points at level 0. The level is still 0
    // afterwards because a full bar is acted on only by the step that follows.
    for (int n = 0; n < 715; ++n) {
        w.player->fixedUpdate();
    }
    EXPECT_GE(w.player->levelVal, 1.0f);
    EXPECT_EQ(w.generator->currentLevel, 0);
    const float score = w.player->scoreVal;
    EXPECT_NEAR(score, 715 * 0.02f * 0.8333f, 0.01f);
    // This step goes to the level-up: the bar returns to 0 and no score is added.
    w.player->fixedUpdate();
    EXPECT_EQ(w.generator->currentLevel, 1);
    EXPECT_EQ(w.generator->nextLevel, 2);
    EXPECT_EQ(w.player->levelVal, 0.0f);
    EXPECT_EQ(w.player->scoreVal, score);
    EXPECT_FLOAT_EQ(w.player->speed, 4.1f);
    // The jumps shrink as the speed grows: up from 1.5 to 1.485, down from 0.5 to 0.49 and ahead
    // from 1.2 to 1.19.
    EXPECT_FLOAT_EQ(w.player->JumpUpYVal, 1.485f);
    EXPECT_FLOAT_EQ(w.player->JumpDownYVal, 0.49f);
    EXPECT_FLOAT_EQ(w.player->JumpXZVal, 1.19f);
    // The limit of 30 is compared before two are added, so 29 goes to 31 and then stays there.
    EXPECT_EQ(w.generator->ForLoopMax, 31);
    EXPECT_FLOAT_EQ(w.generator->FirstUp, 0.4f);
    EXPECT_FLOAT_EQ(w.generator->SecondLow, 0.4f);
    EXPECT_FLOAT_EQ(w.generator->FourthHigh, 0.85f);
}

TEST(PlayerPhysicsStep, ScoreGrowsWithTheLevel) {
    // Both figures fit 0.8333 * (level + 1) points a second: level 3 gives four times the rate of
    // level 0. Fifty steps make up the second.
    for (const auto& [level, perSecond] : {std::pair{0, 0.8333f}, std::pair{3, 3.3333f}}) {
        PlayerWorld w;
        w.running();
        w.generator->currentLevel = level;
        for (int n = 0; n < 50; ++n) {
            w.player->fixedUpdate();
        }
        EXPECT_NEAR(w.player->scoreVal, perSecond, 0.001f) << level;
    }
}

TEST(PlayerPhysicsStep, LevelUpsStopRaisingSpeedAtSevenAndForLoopMaxAtThirty) {
    PlayerWorld w;
    w.running();
    // Speed and ForLoopMax start at their limits and the bar is full, so a single step shows which
    // values still change. With the speed held at 7 the jump height keeps its 1.5 as well, while
    // FirstUp and FourthHigh go on following the level.
    w.player->speed = 7;
    w.generator->ForLoopMax = 30;
    w.generator->currentLevel = 6;
    w.player->levelVal = 1;
    w.player->fixedUpdate();
    EXPECT_EQ(w.player->speed, 7.0f);
    EXPECT_EQ(w.player->JumpUpYVal, 1.5f);
    EXPECT_EQ(w.generator->ForLoopMax, 30);
    EXPECT_EQ(w.generator->currentLevel, 7);
    EXPECT_FLOAT_EQ(w.generator->FirstUp, 0.01f);
    EXPECT_FLOAT_EQ(w.generator->FourthHigh, 0.7f);
}

TEST(PlayerPhysicsStep, ChargeRateWithPowerUpAndSkinBonus) {
    struct Case {
        bool five, ten;
        float energyPU, perStep;
    };
    // The base is 0.15 a second, 0.003 per step, and the bonuses multiply it by 1.05 or 1.1. In
    // the last row the power-up is added first and the smaller bonus wins when both are set: (0.15
    // + 0.7) * 0.02 * 1.05 = 0.01785.
    for (const Case& c : {Case{false, false, 0, 0.003f}, Case{true, false, 0, 0.00315f},
                          Case{false, true, 0, 0.0033f}, Case{true, true, 0.7f, 0.01785f}}) {
        PlayerWorld w;
        w.running();
        w.slider->setValue(0.5f);
        w.player->energyCharging5 = c.five;
        w.player->energyCharging10 = c.ten;
        w.player->energyPU = c.energyPU;
        w.player->fixedUpdate();
        EXPECT_NEAR(w.slider->value(), 0.5f + c.perStep, 1e-6f);
    }
}

TEST(PlayerPhysicsStep, AStoppedCubeHoldsStillAndNothingAdvances) {
    PlayerWorld w;
    w.running();
    w.player->ContinueMovement = false;
    w.slider->setValue(0.5f);
    // Only the vertical part may survive a stop, so a cube stopped in mid-air still falls.
    w.body->velocity = {4, -2, 1};
    w.player->fixedUpdate();
    EXPECT_EQ(w.body->velocity, (engine::Vec3{0, -2, 0}));
    EXPECT_EQ(w.slider->value(), 0.5f);
    EXPECT_EQ(w.player->scoreVal, 0.0f);
    EXPECT_EQ(w.player->levelVal, 0.0f);
}

TEST(PlayerPhysicsStep, AHoldDrainsWithTheSquareOfItsLength) {
    for (const bool charging : {false, true}) {
        PlayerWorld w;
        w.running();
        w.player->ContinueMovement = false;
        w.player->holdingDown = true;
        w.player->chargingStation = charging;
        // Starting at 1 with a maximum of 2 leaves room both ways: the hold moves the bar by about
        // 0.59, to 0.41 or, on a charging platform, to 1.59.
        w.slider->maxValue = 2;
        w.slider->setValue(1);
        for (int n = 0; n < 50; ++n) {
            w.player->fixedUpdate();
        }
        // Step n of the hold takes 0.023 * (n * 0.02), so the total grows with 1 + 2 + ... + 50 =
        // 1275.
        const float drained = 0.023f * 0.02f * (50 * 51 / 2);
        EXPECT_NEAR(w.slider->value(), charging ? 1 + drained : 1 - drained, 1e-4f);
        w.player->holdingDown = false;
        // The hold length is cleared by the next step, not by the flag itself. Without that a new
        // hold would begin at the old, steeper drain.
        w.player->fixedUpdate();
        EXPECT_EQ(w.player->holdingDownFloat, 0.0f);
    }
}

// The rate changes at levels 4 and 5; levels below or above the range take the nearest end.
TEST(PlayerPhysicsStep, HoldDrainRateByLevel) {
    EXPECT_EQ(holdDrainRate(-1), 0.023f);
    EXPECT_EQ(holdDrainRate(3), 0.023f);
    EXPECT_EQ(holdDrainRate(4), 0.014f);
    EXPECT_EQ(holdDrainRate(5), 0.009f);
    EXPECT_EQ(holdDrainRate(40), 0.009f);
}

TEST(PlayerPhysicsStep, AnEmptyBarEndsAStopOnTheNextStepAndTheCubeSlidesFromTheOneAfter) {
    PlayerWorld w;
    w.running();
    w.player->ContinueMovement = false;
    w.player->holdingDown = true;
    w.slider->setValue(0);
    w.body->velocity = {4, 0, 0};
    w.player->fixedUpdate();
    EXPECT_TRUE(w.player->ContinueMovement); // set again in this step...
    EXPECT_EQ(w.body->velocity.x, 0.0f);     // ...which still held the cube
    w.player->fixedUpdate();
    EXPECT_EQ(w.body->velocity.x, 4.0f);
    // The button is still held. By the 22nd step the drain is 0.023 * 0.44 = 0.0101, more than the
    // 0.003 that sliding charges per step.
    for (int n = 0; n < 20; ++n) {
        w.player->fixedUpdate();
    }
    EXPECT_EQ(w.slider->value(), 0.0f); // the growing drain keeps the bar empty
    EXPECT_TRUE(w.player->ContinueMovement);
}

TEST(PlayerPhysicsStep, AJumpMoveSkipsTheHeadingVelocityUntilTheHeightIsReached) {
    PlayerWorld w;
    w.running();
    // Zeroed so that the check below can tell: the heading would have set x to 4.
    w.body->velocity = {0, 0, 0};
    w.player->jumpUp = true;
    w.player->targetJumpVect = {1.2f, 1.5f, 0};
    w.steps(1);
    EXPECT_EQ(w.body->velocity.x, 0.0f);
    EXPECT_GT(w.player->scoreVal, 0.0f); // the score goes on
    EXPECT_FLOAT_EQ(w.cube->position().y, 1.5f);
    // The height is reached in the first step, but the flag goes off only in the next one, which
    // finds the cube already there.
    EXPECT_TRUE(w.player->jumpUp);
    w.steps(1);
    EXPECT_FALSE(w.player->jumpUp);
}

TEST(PlayerPhysicsStep, TheDeathZoneFollowsBelowTheCube) {
    PlayerWorld w;
    w.running();
    w.player->tempoDeathZone.y = -10;
    // The zone takes x and z from the cube and y from tempoDeathZone, so the cube's own height of
    // 1 must not show up in the result.
    w.cube->setLocalPosition({3, 1, -2});
    w.player->fixedUpdate();
    EXPECT_EQ(w.deathZone->position(), (engine::Vec3{3, -10, -2}));
}

TEST(PlayerSkin, TheFirstEquipKeyHoldingOneChoosesTheMaterial) {
    PlayerWorld w;
    engine::MeshRenderer& renderer = w.cube->addRenderer();
    std::array<engine::Material, 5> skins;
    for (std::size_t k = 0; k < 5; ++k) {
        w.player->jibunMats[k] = &skins[k];
    }
    w.player->jibunRend = &renderer;
    // Keys count from 1 and the materials from 0, so the third key means skins[2]. The fifth is
    // set too, to show that the lower number wins.
    w.plain.values["BasicZelkEQ3"] = 1;
    w.plain.values["BasicZelkEQ5"] = 1;
    w.player->CharacterSelector();
    EXPECT_EQ(renderer.material, &skins[2]);
    w.plain.values.clear();
    // Only the value 1 means equipped. A 2 matches nothing, and the choice falls back to the first
    // material.
    w.plain.values["BasicZelkEQ2"] = 2;
    w.player->CharacterSelector();
    EXPECT_EQ(renderer.material, &skins[0]);
}

} // namespace
} // namespace zelk::testing
