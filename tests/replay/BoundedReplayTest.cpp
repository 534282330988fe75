// Re-simulation is bounded: a replay that could keep the frame loop stepping for ever (a start
// clock so large that a fixed step no longer moves it) is refused on every path with its reason
// and exit code 3, and a re-simulation stops once it has taken every fixed step its frames
// allow. Every claim is checked, the run so far's included. A replay of another version is told
// as such, never as damaged, and a kept one stays where it is.

#include "config/Settings.h"
#include "replay/ReplayFormat.h"
#include "replay/Versions.h"
#include "sim/ReplayWorld.h"
#include "sim/SettingsLoader.h"
#include "support/RunProcess.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

using testing::runZelk;
using testing::TempDir;

// The run so far after a few seconds of play: its replay claims what it has reached.
std::vector<std::uint8_t> recordRunSoFar(TempDir& scratch) {
    const auto file = scratch / "so-far.replay";
    const auto recorded = testing::runScriptIn(
        scratch,
        "frames 60\nclick CloseTut\nframes 5\nclick BeginGame\nseconds 2\npress\nframes 8\n"
        "release\nseconds 1\nreplay save " +
            file.string() + "\n",
        4);
    EXPECT_EQ(recorded.exitCode, 0) << recorded.err;
    const std::string bytes = testing::readFile(file);
    return {bytes.begin(), bytes.end()};
}

std::string written(TempDir& scratch, const char* name, const replay::Replay& r) {
    const auto bytes = replay::encodeReplay(r);
    return scratch.write(name, std::string(bytes.begin(), bytes.end())).string();
}

TEST(BoundedReplays, ACraftedReplayIsRefusedOnEveryPathWithItsReason) {
    TempDir scratch;
    const replay::Replay soFar = replay::decodeReplay(recordRunSoFar(scratch));
    ASSERT_FALSE(soFar.claimed.finished);

    replay::Replay frozenClock = soFar;
    frozenClock.clocks.time = frozenClock.clocks.fixedTime = 1e15;
    replay::Replay raisedClaim = soFar;
    raisedClaim.claimed.score = 999'999;
    struct Case {
        const char* name;
        std::string file;
        const char* reason;
        bool shownAsItIs; // --replay shows what re-simulates, whatever the replay claims
    };
    const Case cases[] = {
        {"a start clock of 1e15 s", written(scratch, "frozen.replay", frozenClock),
         "start clocks are impossible", false},
        {"an unfinished run claiming a score it never reaches",
         written(scratch, "raised.replay", raisedClaim), "claims score 999999", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::string>> paths = {
            {"--verify", c.file},
            {"--headless", "--ghost", c.file, "--data-dir", (scratch / "data").string()},
        };
        if (!c.shownAsItIs) {
            paths.push_back({"--headless", "--replay", c.file});
        }
        for (const auto& args : paths) {
            const auto refused = runZelk(args);
            EXPECT_EQ(refused.exitCode, 3) << c.name << " " << args[args.size() > 2 ? 1 : 0];
            EXPECT_NE(refused.err.find(c.reason), std::string::npos)
                << c.name << " " << args[0] << ": " << refused.err;
        }
    }

    // The run so far as recorded claims exactly what it reached, and verifies.
    const auto verified = runZelk({"--verify", written(scratch, "as-is.replay", soFar)});
    EXPECT_EQ(verified.exitCode, 0) << verified.err;
}

// The same crafted clock kept as the day's best daily run: the launch sets it aside and goes
// on, with no ghost and no hang.
TEST(BoundedReplays, ACraftedDailyBestIsSetAsideAtLaunch) {
    TempDir scratch;
    replay::Replay frozen = replay::decodeReplay(recordRunSoFar(scratch));
    frozen.clocks.time = frozen.clocks.fixedTime = 1e15;
    const auto bytes = replay::encodeReplay(frozen);
    scratch.write("data/daily-best.replay", std::string(bytes.begin(), bytes.end()));
    const auto launched = testing::runScriptIn(scratch, "frames 120\nlog\n", 4);
    ASSERT_EQ(launched.exitCode, 0) << launched.err;
    EXPECT_NE(launched.out.find("daily-best.replay is unreadable"), std::string::npos)
        << launched.out;
    EXPECT_TRUE(std::filesystem::exists(scratch / "data" / "daily-best.replay.unreadable"));
}

// Past the reader's checks, the step budget still holds: a world whose clocks no longer move
// under a fixed step stops at once instead of spinning, and says why.
TEST(BoundedReplays, AReSimulationStopsWhenItsStepBudgetIsSpent) {
    const Settings settings = SettingsLoader::load(ZELK_SOURCE_DIR "/config/zelk-drift.toml");
    replay::Replay r;
    r.simulationVersion = replay::simulationVersion;
    r.seed = 3;
    r.clocks.time = r.clocks.fixedTime = 1e15; // as no reader would take it
    r.frameMicros.assign(300, 16667);
    ReplayWorld run(settings, r);
    run.playToTheEnd();
    EXPECT_LT(run.player.frame(), r.frameMicros.size());
    EXPECT_NE(run.player.stopReason().find("fixed step"), std::string::npos)
        << run.player.stopReason();

    // A replay that keeps within its budget plays every frame; the world steps freely after it
    // (the window's replay goes on to show the game-over panel).
    replay::Replay steady = r;
    steady.clocks = {};
    ReplayWorld calm(settings, steady);
    calm.playToTheEnd();
    EXPECT_EQ(calm.player.frame(), steady.frameMicros.size());
    EXPECT_TRUE(calm.player.stopReason().empty()) << calm.player.stopReason();
    const std::int64_t steps = calm.world.time().fixedStepCount;
    for (int frame = 0; frame < 1200; ++frame) { // four times the replay's own frames
        calm.world.runFrameMicros(16'667);
    }
    EXPECT_GE(calm.world.time().fixedStepCount - steps, 999);

    // The budget is the frames' own share of steps: a steady minute at 1/60 s takes 3000 steps
    // of 0.02 s, and the budget allows that plus one a frame.
    replay::Replay minute;
    minute.frameMicros.assign(3600, 16667);
    const std::int64_t budget = replay::fixedStepBudget(minute, 0.02f, 0.3333333f);
    EXPECT_GE(budget, 3001);
    EXPECT_LE(budget, 3001 + 3600 + 1);
}

// A kept replay of an older simulation stays where it is, told as what it is at launch, and
// --verify refuses it naming both versions rather than calling it damaged.
TEST(OlderReplays, AreKeptAndToldAsSuch) {
    testing::TempDir scratch;
    replay::Replay older = replay::decodeReplay(recordRunSoFar(scratch));
    older.simulationVersion = 1;
    older.claimed.finished = true;
    const auto bytes = replay::encodeReplay(older);
    const std::string text(bytes.begin(), bytes.end());
    for (const char* name : {"best-run.replay", "last-run.replay", "daily-best.replay"}) {
        scratch.write(std::string("data/") + name, text);
    }
    const auto launched = testing::runScriptIn(scratch, "frames 10\nlog\n", 4);
    ASSERT_EQ(launched.exitCode, 0) << launched.err;
    const std::string both =
        "recorded by simulation " + replay::describeVersion(replay::simulationVersions, 1) +
        "; this game plays simulation " +
        replay::describeVersion(replay::simulationVersions, replay::simulationVersion);
    for (const char* name : {"best-run.replay", "last-run.replay", "daily-best.replay"}) {
        EXPECT_NE(launched.out.find(std::string(name) + " is of another version"),
                  std::string::npos)
            << name << ": " << launched.out;
        EXPECT_EQ(testing::readFile(scratch / "data" / name), text) << name << " was touched";
        EXPECT_FALSE(
            std::filesystem::exists(scratch / "data" / (std::string(name) + ".unreadable")));
    }
    EXPECT_NE(launched.out.find(both), std::string::npos) << launched.out;

    const auto refused = runZelk({"--verify", (scratch / "data" / "best-run.replay").string()});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_NE(refused.err.find(both), std::string::npos) << refused.err;
}

} // namespace
} // namespace zelk::testing
