/*
 * Feeds contacts to the player by tag and checks what they do to its coins, boosts, turn and jump
 * windows, and life. Trigger contacts go through the dumps helper, while collisions call the
 * player directly. Many contacts start a timed sequence that acts again later, so tests advance
 * the world in fixed steps of 0.02 s and look on either side of a deadline. Sequences started by
 * separate contacts run side by side and write the same player fields, which is why the order and
 * spacing of contacts matter.
 */
#include "console/dumps/RunDumps.h"
#include "run/PlayerFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelk::testing {
namespace {

// The helper must report the contact as delivered, even for a tag the player does nothing with. A
// failed ASSERT_TRUE leaves only enter or exit, not the test that called it.
struct ContactWorld : PlayerWorld {
    void enter(std::string_view tag) { ASSERT_TRUE(dumps::triggerContact(world, tag, true)); }
    void exit(std::string_view tag) { ASSERT_TRUE(dumps::triggerContact(world, tag, false)); }
};

TEST(PlayerContacts, ACoinWithinATenthOfASecondOfACountedOneIsNotCounted) {
    ContactWorld w;
    engine::GameObject& sound = w.world.createObject("CoinSound");
    engine::AudioSource& coin = sound.addAudio("coin");
    // The object starts switched off, so finding it active later shows that the coin turned it on.
    sound.setActive(false);
    w.player->coinSoundGO = &sound;
    w.player->coinSound = &coin;
    w.enter("Coin");
    w.steps(2);
    w.enter("Coin");
    EXPECT_EQ(w.player->CoinCount, 1);
    EXPECT_EQ(w.player->additionalCoinCountEffect, 1);
    EXPECT_EQ(w.coins->text, "1");
    EXPECT_TRUE(sound.activeSelf());
    // This is 0.12 s after the counted coin but only 0.08 s after the ignored one, so an ignored
    // coin does not prolong the wait.
    w.steps(4); // past 0.1 s: CoinBool clear again
    w.enter("Coin");
    EXPECT_EQ(w.player->CoinCount, 2);
    w.steps(25); // every sequence has ended: the sound object is off
    EXPECT_FALSE(sound.activeSelf());
}

// The count stops at the largest 32-bit value; adding one to it would be signed overflow, which
// C++ leaves undefined.
TEST(PlayerContacts, ACoinOnAFullBalanceKeepsItFull) {
    ContactWorld w;
    w.player->CoinCount = INT32_MAX;
    w.enter("Coin");
    EXPECT_EQ(w.player->CoinCount, INT32_MAX);
    EXPECT_EQ(w.coins->text, "2147483647");
}

// The level is set before the contact because the strength is chosen when the contact happens.
// Checking at 0.38 s and 0.46 s brackets the end without depending on the exact step it falls in.
TEST(PlayerContacts, PowerUpStrengthByLevelLastsFourTenthsOfASecond) {
    for (const auto& [level, strength] :
         {std::pair{0, 0.7f}, std::pair{2, 0.5f}, std::pair{4, 0.4f}, std::pair{5, 0.3f},
          std::pair{7, 0.25f}}) {
        ContactWorld w;
        w.generator->currentLevel = level;
        w.enter("LevelUpPU");
        EXPECT_EQ(w.player->energyPU, strength);
        w.steps(19); // 0.38 s
        EXPECT_EQ(w.player->energyPU, strength);
        w.steps(4); // 0.46 s
        EXPECT_EQ(w.player->energyPU, 0.0f);
    }
}

// Both sequences share the one energyPU field and neither cancels the other. The first clears it
// at 0.4 s, when the second, begun at 0.2 s, still has 0.2 s to go.
TEST(PlayerContacts, ASecondPowerUpLosesItsBoostWhenTheFirstSequenceEnds) {
    ContactWorld w;
    w.enter("LevelUpPU");
    w.steps(10);
    w.enter("LevelUpPU");
    w.steps(13);
    EXPECT_EQ(w.player->energyPU, 0.0f); // 0.46 s after the first, 0.26 s after the second
}

TEST(PlayerContacts, ATurnWindowLastsAtMostTheTurningDuration) {
    ContactWorld w;
    w.running();
    w.enter("BasicPlatformTurnLeft");
    EXPECT_TRUE(w.player->canTurnLeft);
    w.steps(13); // 0.26 s
    EXPECT_FALSE(w.player->canTurnLeft);
    // With the window shut, the same press that would have turned the cube stops it and leaves its
    // heading along X.
    w.player->PressedMovementButton();
    EXPECT_TRUE(w.player->forwardingXMode); // a stop, not a turn
    EXPECT_FALSE(w.player->ContinueMovement);
}

TEST(PlayerContacts, LeavingTheVolumeClosesTheWindowAtOnce) {
    for (const char* tag : {"BasicPlatformTurnRight", "FakePlatformTurnRight"}) {
        ContactWorld w;
        w.enter(tag);
        EXPECT_TRUE(w.player->canTurnRight);
        // No step runs between entering and leaving, so it is the exit that closes the window and
        // not the timer.
        w.exit(tag);
        EXPECT_FALSE(w.player->canTurnRight);
    }
}

TEST(PlayerContacts, ASecondTurnPlatformWithinTheWindowHasItsWindowClosedByTheFirst) {
    ContactWorld w;
    w.enter("BasicPlatformTurnRight");
    w.steps(6);
    w.enter("BasicPlatformTurnLeft");
    EXPECT_TRUE(w.player->canTurnLeft);
    EXPECT_FALSE(w.player->canTurnRight);
    // That is 0.26 s after the first contact but only 0.14 s after the second. The first platform
    // opened the right turn, yet its ending clears the left one too.
    w.steps(7); // the first sequence's wait ends
    EXPECT_FALSE(w.player->canTurnLeft);
}

TEST(PlayerContacts, JumpTargetsFollowTheHeading) {
    struct Case {
        const char* tag;
        bool alongZ;
        engine::Vec3 target;
    };
    // From (3, 0, 5) the target lies 1.2 ahead along the heading: x becomes 4.2, or z becomes 3.8
    // when moving backward along Z. The height is 1.5 for a jump up and -0.5 for a jump down.
    for (const Case& c : {Case{"BasicPlatformJump", false, {4.2f, 1.5f, 5}},
                          Case{"BasicPlatformJump", true, {3, 1.5f, 3.8f}},
                          Case{"BasicPlatformJumpDown", false, {4.2f, -0.5f, 5}}}) {
        ContactWorld w;
        if (c.alongZ) {
            w.player->forwardingXMode = false;
            w.player->backwardingZMode = true;
        }
        w.cube->setLocalPosition({3, 0, 5});
        w.enter(c.tag);
        EXPECT_FALSE(w.player->canJumpUp || w.player->canJumpDown); // opens after 0.015 s
        w.steps(1);
        EXPECT_EQ(w.player->targetJumpVect, c.target) << c.tag;
        // Comparing through string_view compares the characters; two const char pointers would
        // compare addresses.
        const bool up = std::string_view(c.tag) == "BasicPlatformJump";
        EXPECT_EQ(w.player->canJumpUp, up);
        EXPECT_EQ(w.player->canJumpDown, !up);
        w.exit(c.tag);
        EXPECT_FALSE(w.player->canJumpUp || w.player->canJumpDown);
    }
}

// The jump up raises the height by 1 and the jump down lowers it by 1, both at the contact itself
// with no step run.
TEST(PlayerContacts, UpThenDownLeavesTheDeathZoneHeightWhereItWas) {
    ContactWorld w;
    w.player->tempoDeathZone.y = -10;
    w.enter("BasicPlatformJump");
    EXPECT_EQ(w.player->tempoDeathZone.y, -9.0f);
    w.enter("BasicPlatformJumpDown");
    EXPECT_EQ(w.player->tempoDeathZone.y, -10.0f);
}

TEST(PlayerContacts, ChargingMarkAndTagsWithoutARow) {
    ContactWorld w;
    w.enter("ChargingPlatform");
    EXPECT_TRUE(w.player->chargingStation);
    w.exit("ChargingPlatform");
    EXPECT_FALSE(w.player->chargingStation);
    // Comparing the whole player dump catches a change to any dumped field, not just the ones this
    // test would think to name.
    const nlohmann::json before = dumps::dumpPlayer(w.world);
    for (const char* tag : {"BasicPlatform", "SpikePlatform", "Untagged"}) {
        w.enter(tag);
        w.exit(tag);
    }
    EXPECT_EQ(dumps::dumpPlayer(w.world), before);
}

TEST(PlayerContacts, ADeathZoneCollisionEndsTheRunOnceAndNamesTheCause) {
    PlayerWorld w;
    engine::GameObject& platform = w.world.createObject("BasicPlatform");
    // The name and the tag differ on purpose of the check below: the cause quotes the tag of the
    // platform last touched, not its object name.
    platform.setTag("BasicPlatformTurnLeft");
    w.player->collisionEnter(platform);
    EXPECT_TRUE(w.player->alive);
    w.player->collisionEnter(*w.deathZone);
    EXPECT_FALSE(w.player->alive);
    EXPECT_EQ(w.player->deathCause, "DeathZoneBelow after BasicPlatformTurnLeft");
}

// The stores are optional references: a run without them ends as any other and saves nothing.
TEST(PlayerContacts, ARunWithoutStoresEndsWithoutSaving) {
    PlayerWorld w;
    w.player->plainStore = nullptr;
    w.player->encryptedStore = nullptr;
    w.running();
    // A score and coins give the run something to save, so the empty store at the end means that
    // saving was skipped.
    w.player->scoreVal = 12;
    w.player->additionalCoinCountEffect = 30;
    w.player->collisionEnter(*w.deathZone);
    w.steps(1);
    EXPECT_FALSE(w.player->alive);
    EXPECT_TRUE(w.encrypted.values.empty());
}

} // namespace
} // namespace zelk::testing
