/*
 * Checks which platform the track generator picks, where it lays it and how long the cooldown
 * after a special platform lasts. The cases set the public fields of a TrackWorld's generator
 * directly, mostly choose a band with onlyRow(), and then either ask selectKind() or force a lay
 * through CheckingTotalPlatformNombor(). Selection depends on the previous platform, heading, turn
 * direction and level, so these have to be set before the call that is checked.
 */
#include "track/TrackFixture.h"

#include <gtest/gtest.h>
#include <map>

namespace zelk::testing {
namespace {

// Bands that make every main draw select one row.
void onlyRow(PlatformManager& g, int row) {
    // An upper limit of -1 lies below any draw from 0 to 1 and one of 2 lies above, so the chosen
    // row takes every draw. For row 3 the bands of rows 1, 2 and 4 end at -1 and only the third
    // reaches up to 2.
    const float never = -1, always = 2;
    g.FirstUp = row == 1 ? always : never;
    g.SecondLow = never;
    g.SecondHigh = row == 2 ? always : never;
    g.ThirdLow = never;
    g.ThirdHigh = row == 3 ? always : never;
    g.FourthLow = never;
    g.FourthHigh = row == 4 ? always : never; // row 5: the remainder
}

// What a platform's touch does: one off the count, then a lay.
void touch(PlatformManager& g) {
    // A lay adds one to the count and nothing is laid above the bound, so without this step
    // repeated touches would soon stop laying.
    g.totalPlatformNombor -= 1;
    g.CheckingTotalPlatformNombor();
}

bool heading(const PlatformManager& g, bool px, bool nx, bool pz, bool nz) {
    return g.forwardXMode == px && g.backwardXMode == nx && g.forwardZMode == pz &&
           g.backwardZMode == nz;
}

TEST(PlatformGenerator, StartUpLaysTheStartPlatformAndAStraightRowAfterHalfASecond) {
    TrackWorld t(4);
    t.world.runFrame(0.4f);
    EXPECT_EQ(t.activeCount(), 0u);
    t.startUp();
    EXPECT_EQ(t.activeCount(), 5u);
    // The start platform is not in the count: five are active, four are counted, and four steps of
    // 1 along X give {4, 0, 0}.
    EXPECT_EQ(t.generator->totalPlatformNombor, 4);
    EXPECT_EQ(t.generator->currentVect, (engine::Vec3{4, 0, 0}));
    EXPECT_EQ(t.laid().localPosition(), (engine::Vec3{4, 0, 0}));
    EXPECT_EQ(t.laid().name(), "basic");
    EXPECT_TRUE(heading(*t.generator, true, false, false, false));
}

TEST(PlatformGenerator, SelectionByBandAndCondition) {
    using enum PlatformKind;
    struct Case {
        int row;
        bool headingZ;
        PlatformKind previous;
        std::int32_t turnDirection, level;
        PlatformKind expect;
    };
    // Rows 2 and 3 mirror each other: heading along X they give a spike and a left turn, along Z a
    // right turn and a spike. A barred choice falls back to Plain: a spike after a spike, a jump
    // or turn after a jump, or a turn while turnDirection is not 0.
    const Case cases[] = {
        {1, false, Plain, 0, 5, Plain},    {1, false, JumpUp, 0, 1, Plain},
        {2, false, Plain, 0, 0, Spike},    {2, false, Spike, 0, 0, Plain},
        {2, true, Plain, 0, 0, TurnRight}, {2, true, JumpDown, 0, 0, Plain},
        {2, true, Plain, 1, 0, Plain},     {3, false, Plain, 0, 0, TurnLeft},
        {3, false, Plain, 2, 0, Plain},    {3, false, JumpUp, 0, 0, Plain},
        {3, true, Plain, 0, 0, Spike},     {3, true, Spike, 0, 0, Plain},
        {4, false, Plain, 0, 0, JumpUp},   {4, true, JumpDown, 0, 0, Plain},
        {5, false, Plain, 0, 0, JumpDown}, {5, false, JumpUp, 0, 0, Plain},
        {5, true, Spike, 0, 0, JumpDown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(cases)));
        TrackWorld t;
        PlatformManager& g = *t.generator;
        onlyRow(g, c.row);
        g.forwardXMode = !c.headingZ;
        g.forwardZMode = c.headingZ;
        g.previousPlatform = c.previous;
        g.turnDirection = c.turnDirection;
        g.currentLevel = c.level;
        EXPECT_EQ(g.selectKind(0.5f), c.expect) << "row " << c.row << " Z " << c.headingZ
                                                << " previous " << static_cast<int>(c.previous);
    }
}

TEST(PlatformGenerator, BandOneGivesASpikeAfterAJumpAboutAQuarterOfTheTimeFromLevelTwo) {
    TrackWorld t;
    PlatformManager& g = *t.generator;
    onlyRow(g, 1);
    g.previousPlatform = PlatformKind::JumpDown;
    g.currentLevel = 2;
    int spikes = 0;
    // The main draw is fixed at 0.5, so the variation comes from a further draw inside selectKind.
    // A quarter of 2000 is 500, and the limits leave 100 on either side.
    for (int n = 0; n < 2000; ++n) {
        spikes += g.selectKind(0.5f) == PlatformKind::Spike;
    }
    EXPECT_GT(spikes, 400);
    EXPECT_LT(spikes, 600);
}

TEST(PlatformGenerator, TheWorkedExample) {
    TrackWorld t(4);
    t.startUp();
    PlatformManager& g = *t.generator;
    g.currentVect = {10, 0, 0};
    onlyRow(g, 4);
    touch(g);
    EXPECT_EQ(t.laid().name(), "jumpUp");
    EXPECT_EQ(t.laid().localPosition(), (engine::Vec3{11, 0, 0}));
    // The jump is laid one step on, at x 11. Adding tempoYVect gives {11, 0, 0} + {1, 1, 0} = {12,
    // 1, 0}, which leaves a gap of one step and raises the track, so the next platform lands at x
    // 13.
    EXPECT_EQ(g.tempoYVect, (engine::Vec3{1, 1, 0}));
    EXPECT_EQ(g.currentVect, (engine::Vec3{12, 1, 0}));
    EXPECT_TRUE(g.changingDirectionBool);

    onlyRow(g, 1); // plain
    touch(g);
    EXPECT_EQ(t.laid().localPosition(), (engine::Vec3{13, 1, 0}));
    EXPECT_EQ(g.currentVect, (engine::Vec3{13, 1, 0}));
    EXPECT_EQ(g.previousPlatform, PlatformKind::Plain);

    // 31 frames of 0.02 s are 0.62 s. Without the wait the turn would be laid as a basic platform.
    for (int n = 0; n < 31; ++n) { // past the 0.6 s cooldown of level 0
        t.world.runFrame(0.02f);
    }
    EXPECT_FALSE(g.changingDirectionBool);
    onlyRow(g, 3);
    touch(g);
    EXPECT_EQ(t.laid().name(), "turnLeft");
    // The turn itself still lies on the old heading, at x 14; only the platform after it steps
    // along Z.
    EXPECT_EQ(t.laid().localPosition(), (engine::Vec3{14, 1, 0}));
    EXPECT_EQ(g.currentVect, (engine::Vec3{14, 1, 0}));
    EXPECT_TRUE(heading(g, false, false, true, false));

    onlyRow(g, 1);
    touch(g);
    EXPECT_EQ(t.laid().localPosition(), (engine::Vec3{14, 1, 1}));
}

TEST(PlatformGenerator, DuringTheCooldownASpecialIsLaidAsABasicPlatformButRecorded) {
    TrackWorld t(4);
    t.startUp();
    PlatformManager& g = *t.generator;
    onlyRow(g, 5);
    touch(g); // a jump down starts the cooldown
    EXPECT_EQ(t.laid().name(), "jumpDown");
    // Back to Plain, because after a jump row 5 gives Plain and the cooldown would have nothing to
    // replace.
    g.previousPlatform = PlatformKind::Plain;
    const engine::Vec3 before = g.currentVect;
    touch(g);
    EXPECT_EQ(t.laid().name(), "basic");
    EXPECT_EQ(g.previousPlatform, PlatformKind::JumpDown);
    EXPECT_EQ(g.currentVect, (before + engine::Vec3{1, 0, 0})); // no gap, no height change
    EXPECT_EQ(g.selectKind(0.5f), PlatformKind::Plain);         // the record blocks jumps
}

TEST(PlatformGenerator, TheCooldownLengthDependsOnTheLevel) {
    for (const auto& [level, seconds] :
         {std::pair{0, 0.6f}, std::pair{2, 0.55f}, std::pair{3, 0.5f}, std::pair{6, 0.45f},
          std::pair{9, 0.4f}}) {
        TrackWorld t(4);
        t.startUp();
        PlatformManager& g = *t.generator;
        g.currentLevel = level;
        onlyRow(g, 4);
        touch(g);
        int frames = 0;
        // The cap of 100 frames, one second, ends the loop if the cooldown never does. The
        // tolerance below allows one frame too many or too few: 59 to 61 frames for 0.6 s.
        while (g.changingDirectionBool && frames < 100) {
            t.world.runFrame(0.01f);
            ++frames;
        }
        EXPECT_NEAR(frames * 0.01f, seconds, 0.015f) << level;
    }
}

TEST(PlatformGenerator, NothingIsLaidWhileTheCountIsAboveTheBound) {
    TrackWorld t(4);
    t.startUp();
    PlatformManager& g = *t.generator;
    g.totalPlatformNombor = 5;
    engine::GameObject* last = g.instantiatedPlatformGO;
    g.CheckingTotalPlatformNombor();
    EXPECT_EQ(g.instantiatedPlatformGO, last);
    EXPECT_EQ(g.totalPlatformNombor, 5);
    // The bound itself still allows a lay: 4 goes to 5, while at 5 nothing is laid.
    g.totalPlatformNombor = 4;
    g.CheckingTotalPlatformNombor();
    EXPECT_EQ(g.totalPlatformNombor, 5);
}

TEST(PlatformGenerator, PlainDrawsAndTheSideMoverTurnedAcrossTheTrack) {
    // Over many plain lays with the cooldown kept off, each second-draw band shows up.
    TrackWorld t(4);
    t.startUp();
    PlatformManager& g = *t.generator;
    onlyRow(g, 1);
    std::map<std::string, int> laid;
    for (int n = 0; n < 400; ++n) {
        g.changingDirectionBool = false;
        g.CheckingTotalPlatformNombor();
        // Without the reset the count would pass the bound and laid() would keep giving an old
        // platform.
        g.totalPlatformNombor = 0;
        ++laid[t.laid().name()];
        // The second draw picks the variant: 0.05 is a power-up, 0.2 a side mover, 0.32 basic, 0.4
        // charging and 0.8 basic again.
        const float w = g.LevelUpRandom;
        const std::string expect = w <= 0.1f    ? "powerUp"
                                   : w <= 0.3f  ? "sideMoving"
                                   : w <= 0.33f ? "basic"
                                   : w <= 0.5f  ? "charging"
                                                : "basic";
        ASSERT_EQ(t.laid().name(), expect) << w;
        if (expect == "sideMoving") {
            EXPECT_EQ(t.laid().child(0)->eulerAngles().y, g.forwardXMode ? 90.0f : 0.0f);
        }
    }
    EXPECT_GT(laid["powerUp"], 20);
    EXPECT_GT(laid["sideMoving"], 50);
    EXPECT_GT(laid["charging"], 40);
}

TEST(PlatformGenerator, ALongSeededTrackKeepsItsRules) {
    TrackWorld t(4, 11);
    t.startUp();
    PlatformManager& g = *t.generator;
    std::int32_t previousTurn = 0;
    for (int n = 0; n < 3000; ++n) {
        g.currentLevel = n / 300; // every band row
        if (g.currentLevel >= 1) {
            g.PlatformChanceChecker();
        }
        const PlatformKind before = g.previousPlatform;
        const bool cooldown = g.changingDirectionBool;
        g.CheckingTotalPlatformNombor();
        g.totalPlatformNombor = 0;
        const PlatformKind kind = g.currentPlatform;
        if (before == PlatformKind::JumpUp || before == PlatformKind::JumpDown) {
            EXPECT_TRUE(kind == PlatformKind::Plain || kind == PlatformKind::Spike);
        }
        if (before == PlatformKind::Spike) {
            EXPECT_NE(kind, PlatformKind::Spike);
        }
        // A lay right after a turn must not turn again, and must also put turnDirection back to 0.
        if (previousTurn != 0) {
            EXPECT_NE(g.turnDirection, previousTurn == 1 ? 2 : 1);
            EXPECT_EQ(g.turnDirection, 0);
        }
        if (cooldown) {
            EXPECT_EQ(g.turnDirection, 0);
        }
        EXPECT_NE(kind, PlatformKind::FakeTurnLeft);
        EXPECT_NE(kind, PlatformKind::FakeTurnRight);
        EXPECT_TRUE(heading(g, true, false, false, false) || heading(g, false, false, true, false));
        previousTurn = g.turnDirection;
        // At 0.2 s a lay, a cooldown of 0.4 to 0.6 s spans some lays and not others, so the rules
        // are met both inside and outside it.
        t.world.runFrame(0.2f);
    }
}

} // namespace
} // namespace zelk::testing
