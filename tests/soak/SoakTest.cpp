// The soak run of the binary: the built-in player plays minutes of game time, restarting
// after every game over, with the invariants checked after every fixed step. The full hour
// is a manual run (bench/README.md); this short one runs in CI under the dev and asan builds.

#include "support/RunProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelk::testing {
namespace {

using nlohmann::json;

TEST(Soak, MinutesOfAutoplayWithRestartsKeepEveryInvariant) {
    testing::TempDir scratch;
    const auto result =
        testing::runZelk({"--headless", "--soak", "--seconds", "300", "--seed", "2026",
                          "--data-dir", (scratch.path() / "data").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(result.outLines().size(), 1u) << result.out;
    const json summary = result.jsonLines()[0];
    SCOPED_TRACE(summary.dump());
    EXPECT_GE(summary["playedSeconds"].get<double>(), 300);
    // Checked after every fixed step of the launch, not only some.
    EXPECT_EQ(summary["invariantChecks"], summary["fixedSteps"]);
    EXPECT_GT(summary["fixedSteps"].get<std::int64_t>(), 300 * 50 - 50);
    // Every run but the last ended in a game over and a restart.
    const auto runs = summary["runs"].get<std::int64_t>();
    const auto over = summary["gamesOver"].get<std::int64_t>();
    EXPECT_GE(runs, 1);
    EXPECT_TRUE(over == runs || over == runs - 1);
    // Each game over saved the balance through the checked store.
    EXPECT_GE(summary["storeWrites"].get<std::int64_t>(), over);
    for (const auto& [pool, copies] : summary["peakPoolCopies"].items()) {
        EXPECT_LE(copies.get<int>(), 128) << pool;
    }
    EXPECT_EQ(summary["peakPoolCopies"].size(), 11u);
    EXPECT_TRUE(summary["process"]["rssAfterFirstMinuteKiB"].is_number());
}

// A violation stops the script at once with exit code 1, the frame and what is wrong.
TEST(Soak, TheFirstViolationStopsTheRunNamingTheFrame) {
    testing::TempDir scratch;
    const auto result = testing::runScriptIn(scratch,
                                             "pref set secure HighScore 100\nframes 3\n"
                                             "pref set secure HighScore 40\nframes 5\n"
                                             "dump time\n",
                                             1, {"--check-invariants"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("invariant violated at frame 3 (fixed step "), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("the stored best score fell from 100 to 40"), std::string::npos)
        << result.err;
    EXPECT_TRUE(result.outLines().empty()) << result.out;
}

} // namespace
} // namespace zelk::testing
