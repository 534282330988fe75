/*
 * Drives the cube's controller directly, without a track: a test sets the window flags and the
 * energy bar by hand, calls the press, release or turn method and reads the public state back.
 * Building the world runs one frame so the start hooks have run, and a test that presses then
 * calls running() first. State that changes over time, such as charging or the drift after a turn,
 * is advanced in fixed steps of 0.02 s.
 */
#include "run/PlayerFixture.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

TEST(PlayerInput, APressChoosesTheFirstOpenWindow) {
    // Several windows are open at once in the first three rows, so they fix the precedence: up,
    // down, right, left. With none open, the press becomes a stop.
    struct Case {
        bool up, down, right, left;
        const char* expect;
    };
    for (const Case& c :
         {Case{true, true, true, true, "jumpUp"}, Case{false, true, true, false, "jumpDown"},
          Case{false, false, true, true, "right"}, Case{false, false, false, true, "left"},
          Case{false, false, false, false, "stop"}}) {
        PlayerWorld w;
        w.running();
        PlayerController& p = *w.player;
        p.canJumpUp = c.up;
        p.canJumpDown = c.down;
        p.canTurnRight = c.right;
        p.canTurnLeft = c.left;
        p.PressedMovementButton();
        // A fresh controller heads along +X, so a right turn shows as backwardingZMode and a left
        // turn as forwardingZMode. The stop is tested last because it has no flag of its own
        // beyond ContinueMovement being cleared.
        const std::string did = p.jumpUp              ? "jumpUp"
                                : p.jumpDown          ? "jumpDown"
                                : p.backwardingZMode  ? "right"
                                : p.forwardingZMode   ? "left"
                                : !p.ContinueMovement ? "stop"
                                                      : "nothing";
        EXPECT_EQ(did, c.expect);
        EXPECT_TRUE(p.holdingDown);
        // The full bar of 1 pays 0.1 whichever action is chosen, a stop included.
        EXPECT_FLOAT_EQ(w.slider->value(), 0.9f);
    }
}

TEST(PlayerInput, APressTheBarCannotPayForDoesNothing) {
    PlayerWorld w;
    w.running();
    // Half the price of a press. The refused press still empties the bar to 0 instead of leaving
    // 0.05, and no hold begins.
    w.slider->setValue(0.05f);
    w.player->PressedMovementButton();
    EXPECT_EQ(w.slider->value(), 0.0f);
    EXPECT_TRUE(w.player->ContinueMovement);
    EXPECT_FALSE(w.player->holdingDown);
    EXPECT_EQ(w.player->holdingDownFloat, 0.0f);
}

TEST(PlayerInput, OnAChargingPlatformAPressPaysInAndAStopChargesTheBar) {
    PlayerWorld w;
    w.running();
    w.slider->setValue(0);
    w.player->chargingStation = true;
    w.player->PressedMovementButton();
    EXPECT_FLOAT_EQ(w.slider->value(), 0.1f);
    EXPECT_FALSE(w.player->ContinueMovement);
    // Ten steps with the stop still held: the bar must rise above the 0.1 the press itself paid
    // in.
    w.steps(10);
    EXPECT_GT(w.slider->value(), 0.1f);
}

TEST(PlayerInput, ReleaseEndsTheHoldAndAnyStop) {
    PlayerWorld w;
    w.running();
    w.player->PressedMovementButton();
    w.player->ReleasedMovementButton();
    EXPECT_TRUE(w.player->ContinueMovement);
    EXPECT_FALSE(w.player->holdingDown);
    w.player->ReleasedMovementButton(); // without a press: nothing changes
    EXPECT_TRUE(w.player->ContinueMovement);
}

TEST(PlayerInput, TurnsFollowTheTableAndSetTheConstraints) {
    PlayerWorld w;
    PlayerController& p = *w.player;
    // The first set flag wins and no flag at all reads as "-Z", so this alone can't prove the
    // state is sound; the sum of the four flags below does.
    auto heading = [&] {
        return std::string(p.forwardingXMode    ? "+X"
                           : p.backwardingXMode ? "-X"
                           : p.forwardingZMode  ? "+Z"
                                                : "-Z");
    };
    // Four right turns from +X go full circle back to +X, so the single left turn at the end gives
    // +Z.
    const char* rights[] = {"-Z", "-X", "+Z", "+X"};
    for (const char* expect : rights) {
        p.TurningRightFunction();
        EXPECT_EQ(heading(), expect);
        EXPECT_EQ(p.forwardingXMode + p.backwardingXMode + p.forwardingZMode + p.backwardingZMode,
                  1);
        const bool alongZ = p.forwardingZMode || p.backwardingZMode;
        // Rotation stays free about the axis of travel and is frozen about the other two; the
        // exact comparison also rules out leftover bits from the previous heading.
        EXPECT_EQ(w.body->constraints, alongZ ? engine::FreezeRotationX | engine::FreezeRotationY
                                              : engine::FreezeRotationY | engine::FreezeRotationZ);
    }
    p.TurningLeftFunction();
    EXPECT_EQ(heading(), "+Z");
}

// The first press leaves canTurnLeft set, so the second turns again: +X to +Z to -X.
TEST(PlayerInput, TwoPressesInOneTurnWindowTurnTwice) {
    PlayerWorld w;
    w.running();
    w.player->canTurnLeft = true;
    w.player->PressedMovementButton();
    w.player->PressedMovementButton();
    EXPECT_TRUE(w.player->backwardingXMode);
}

TEST(PlayerInput, AJumpPressPlacesAndShowsTheJumpEffect) {
    PlayerWorld w;
    engine::GameObject& effect = w.world.createObject("JumpPS");
    effect.setActive(false);
    w.player->JumpPSGO = &effect;
    w.player->JumpPSXform = &effect;
    w.cube->setLocalPosition({3, 1, 2});
    w.player->canJumpDown = true;
    // Starts from the opposite jump, to show that the press down clears jumpUp and doesn't leave
    // both set.
    w.player->jumpUp = true;
    w.player->PressedMovementButton();
    EXPECT_TRUE(w.player->jumpDown);
    EXPECT_FALSE(w.player->jumpUp);
    EXPECT_TRUE(effect.activeSelf());
    EXPECT_EQ(effect.localPosition(), (engine::Vec3{3, 1, 2}));
}

TEST(PlayerInput, AfterATurnTheCubeDriftsOntoTheWholeNumberLane) {
    PlayerWorld w;
    w.player->laneAlignSpeed = 2;
    w.player->ContinueMovement = true; // sliding
    w.cube->setLocalPosition({4.3f, 0.45f, 0});
    w.player->TurningLeftFunction(); // now along +Z: the lane is x = 4
    EXPECT_EQ(w.player->tempofloat, 4.0f);
    w.steps(5);
    // The drift covers 2 * 0.02 = 0.04 a step, so five steps take x from 4.3 to about 4.1. The
    // tolerance is about half a step.
    EXPECT_NEAR(w.cube->localPosition().x, 4.3f - 2 * 0.02f * 5, 0.021f);
    w.steps(20);
    // The last 0.1 needs three steps at most, and the comparison is exact: the drift must land on
    // 4 without overshooting, then clear runningCO.
    EXPECT_EQ(w.cube->localPosition().x, 4.0f);
    EXPECT_FALSE(w.player->runningCO);
}

TEST(PlayerInput, AStopRightAfterATurnHoldsTheCubeStillAndTheDriftWaits) {
    PlayerWorld w;
    w.player->laneAlignSpeed = 2;
    w.cube->setLocalPosition({4.3f, 0.45f, 0});
    w.player->TurningLeftFunction();
    w.player->ContinueMovement = false; // held: a stop
    // Thirty steps could cover 1.2, far more than the 0.3 to the lane, so an unmoved x means the
    // drift waited rather than ran slowly.
    w.steps(30);
    EXPECT_EQ(w.cube->localPosition().x, 4.3f) << "a stopped cube moved sideways";
    EXPECT_TRUE(w.player->runningCO);
    w.player->ContinueMovement = true; // let go
    w.steps(30);
    EXPECT_EQ(w.cube->localPosition().x, 4.0f);
}

} // namespace
} // namespace zelk::testing
