// The daily run lays one track per local date, and a ghost raced beside the cube changes
// nothing of the game.

#include "game/daily/DailyRun.h"
#include "support/RunProcess.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

using nlohmann::json;
using testing::runZelk;
using testing::TempDir;

TEST(DailyRun, TheSeedIsTheSameAllDayAndAnotherTheNextDay) {
    LocalDateTime morning{2026, 12, 25, 0, 0, 1}, evening{2026, 12, 25, 23, 59, 59};
    LocalDateTime nextDay{2026, 12, 26, 0, 0, 0}, newYear{2027, 1, 1, 0, 0, 0};
    EXPECT_EQ(dayNumber(morning), 20261225);
    EXPECT_EQ(dailySeed(dayNumber(morning)), dailySeed(dayNumber(evening)));
    EXPECT_NE(dailySeed(dayNumber(nextDay)), dailySeed(dayNumber(evening)));
    EXPECT_NE(dailySeed(dayNumber(newYear)), dailySeed(dayNumber(nextDay)));
    EXPECT_EQ(dayText(20270101), "2027-01-01");
}

// Two launches of different seeds on one date both lay the day's track; the start screen names
// the day and, once a daily run has ended, its best score; the day's best is kept as a replay.
TEST(DailyRun, TheDailyButtonLaysTheDaysTrackWhateverTheLaunchSeed) {
    const std::string script = "clock set 2026-12-25T09:30:00\nframes 60\nclick CloseTut\n"
                               "frames 5\nclick ToggleDailyRun\nframes 30\ndump run\n"
                               "click BeginGame\nseconds 20\ndump run\n";
    std::vector<json> runs;
    for (const std::uint64_t seed : {1u, 2u}) {
        TempDir data;
        const auto result = testing::runScriptIn(data, script, seed);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const auto lines = result.jsonLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]["seed"], dailySeed(20261225));
        ASSERT_FALSE(lines[1]["alive"].get<bool>()) << "no press: the cube runs off";
        runs.push_back(lines[1]);
        EXPECT_TRUE(std::filesystem::exists(data / "data" / "daily-best.replay"));
    }
    EXPECT_EQ(runs[0], runs[1]) << "the same track and the same run";
}

// A ghost from --ghost runs beside the cube on its own track (the launch takes its seed) and
// leaves the game's state as it would be without it.
TEST(Ghost, AGhostIsShownBesideTheCubeAndChangesNothing) {
    TempDir scratch;
    const auto recorded = testing::runScriptIn(
        scratch,
        "frames 60\nclick CloseTut\nframes 5\nclick BeginGame\nautoplay on\nseconds 15\n"
        "replay save " +
            (scratch / "ghost.replay").string() + "\ndump run\n",
        6);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    const std::string race = "frames 60\nclick CloseTut\nframes 5\nclick BeginGame\n"
                             "frame-length 1/30\nseconds 3\ndump ghost\ndump hash\npress\n"
                             "frames 20\nrelease\nseconds 2\ndump ghost\ndump hash\n";
    TempDir withGhost, without;
    const auto raced = runZelk({"--headless", "--data-dir", (withGhost / "data").string(),
                                "--ghost", (scratch / "ghost.replay").string(), "--script",
                                withGhost.write("race.txt", race).string()});
    ASSERT_EQ(raced.exitCode, 0) << raced.err;
    const auto alone = testing::runScriptIn(without, race, 6);
    ASSERT_EQ(alone.exitCode, 0) << alone.err;
    const auto a = raced.jsonLines(), b = alone.jsonLines();
    ASSERT_EQ(a.size(), 4u);
    ASSERT_EQ(b.size(), 4u);
    EXPECT_TRUE(a[0]["shown"].get<bool>());
    EXPECT_GT(a[0]["position"][0].get<double>(), 3.0) << "the ghost has slid along the start row";
    EXPECT_EQ(a[1], b[1]);
    EXPECT_EQ(a[3], b[3]);
    EXPECT_FALSE(b[0]["shown"].get<bool>());
}

} // namespace
} // namespace zelk::testing
