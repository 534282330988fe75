// A run recorded the way the window plays it (uneven frame lengths, presses mid-window, some
// timed to act in the fixed step they were made in, the app paused and resumed) re-simulates to the
// same state, from the replay alone.

#include "support/RunProcess.h"

#include <fstream>
#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

using nlohmann::json;
using testing::runZelk;
using testing::TempDir;

const std::string windowedStyleRun = "frame-length 0.0171\nframes 50\nclick CloseTut\n"
                                     "frame-length 0.0158\nframes 4\nclick BeginGame\n"
                                     "seconds 1.7\npress\nframes 9\nrelease\n"
                                     "frames 20\npress @4.5\nframes 3\nrelease @11\n"
                                     "frame-length 1/144\nseconds 1\napp pause\nframes 12\n"
                                     "app resume\nframe-length 0.0213\nautoplay on\n"
                                     "seconds 25\nframe-length 1/30\nseconds 20\n";

TEST(Replays, AWindowedStyleRunReplaysToTheSameHashAndVerifies) {
    TempDir scratch;
    const auto replayFile = (scratch / "run.replay").string();
    const auto recorded = testing::runScriptIn(
        scratch, windowedStyleRun + "dump run\ndump hash\nreplay save " + replayFile + "\n", 4);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    const auto lines = recorded.jsonLines();
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_GT(lines[0]["score"].get<int>(), 20) << "the run did not get going";

    const auto replayed = runZelk({"--headless", "--replay", replayFile});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    const auto again = replayed.jsonLines();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1], lines[1]) << "every part of the state, so a difference names the part";
    EXPECT_EQ(again[0], lines[0]);

    const auto verified = runZelk({"--verify", replayFile});
    ASSERT_EQ(verified.exitCode, 0) << verified.err;
    const json result = verified.jsonLines().at(0);
    EXPECT_TRUE(result["verified"].get<bool>());
    EXPECT_EQ(result["score"], lines[0]["score"]);
    EXPECT_EQ(result["level"], lines[0]["level"]);
    EXPECT_EQ(result["seed"], 4);
}

// The game over ends the run: it is kept as the last run and, beating no earlier one, as the
// best; a damaged or foreign file is refused with exit code 3 and its reason.
TEST(Replays, AFinishedRunIsKeptAndABadReplayIsRefused) {
    TempDir scratch;
    // No press at all: the cube runs off the first corner.
    const auto died = testing::runScriptIn(
        scratch, "frames 60\nclick CloseTut\nframes 5\nclick BeginGame\nseconds 30\ndump run\n", 9);
    ASSERT_EQ(died.exitCode, 0) << died.err;
    const json run = died.jsonLines().at(0);
    ASSERT_FALSE(run["alive"].get<bool>());
    const auto best = scratch / "data" / "best-run.replay";
    ASSERT_TRUE(std::filesystem::exists(scratch / "data" / "last-run.replay"));

    const auto verified = runZelk({"--verify", best.string()});
    ASSERT_EQ(verified.exitCode, 0) << verified.err;
    const json result = verified.jsonLines().at(0);
    EXPECT_TRUE(result["finished"].get<bool>());
    EXPECT_EQ(result["score"], run["score"]);
    EXPECT_EQ(result["coins"], run["coins"]);

    const std::string bytes = testing::readFile(best);
    struct Case {
        const char* name;
        std::string content;
        const char* reason;
    };
    std::string flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x10;
    const Case cases[] = {
        {"truncated", bytes.substr(0, bytes.size() - 9), "damaged"},
        {"a flipped bit", flipped, "damaged"},
        {"not a replay", "hello, world\n", "not a replay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = scratch.write("bad.replay", c.content);
        const auto refused = runZelk({"--verify", file.string()});
        EXPECT_EQ(refused.exitCode, 3) << c.name;
        EXPECT_NE(refused.err.find(c.reason), std::string::npos) << c.name << ": " << refused.err;
        EXPECT_FALSE(refused.jsonLines().at(0)["verified"].get<bool>()) << c.name;
    }
}

// A run the built-in player pressed in is marked and kept only as the last run: the best (what
// the board is sent) stays the player's own, even when the built-in player scores more.
TEST(Replays, ARunTheBuiltInPlayerPressedInIsNeverTheBest) {
    TempDir scratch;
    const auto ran = testing::runScriptIn(
        scratch,
        "frames 60\nclick CloseTut\nframes 5\nclick BeginGame\nseconds 30\nframes 40\n"
        "replay save " +
            (scratch / "own.replay").string() +
            "\nclick RestartGame\nframes 5\nclick BeginGame\nautoplay on\nseconds 20\n"
            "autoplay off\nseconds 30\ndump run\n",
        9);
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    const json botRun = ran.jsonLines().at(0);
    ASSERT_FALSE(botRun["alive"].get<bool>());
    const auto data = scratch / "data";
    const auto best = runZelk({"--verify", (data / "best-run.replay").string()}).jsonLines().at(0);
    EXPECT_LT(best["score"], botRun["score"]) << "the fixture needs the bot to score more";
    EXPECT_EQ(testing::readFile(data / "best-run.replay"),
              testing::readFile(scratch / "own.replay"));
    const auto last = runZelk({"--verify", (data / "last-run.replay").string()}).jsonLines().at(0);
    EXPECT_EQ(last["score"], botRun["score"]);
    EXPECT_TRUE(last["builtInPlayer"].get<bool>()) << last.dump();
}

// A scene loaded at the end of a frame (a restart) starts from the clocks the runs before it
// left, and starts its first-frame hooks at the load: its replay starts the same way and
// verifies, every figure of the result included.
TEST(Replays, ARunAfterARestartVerifies) {
    TempDir scratch;
    const auto died = testing::runScriptIn(
        scratch,
        "frames 60\nclick CloseTut\nframes 5\nclick BeginGame\nseconds 30\nframes 40\n"
        "click RestartGame\nframe-length 1/45\nframes 37\nclick BeginGame\nseconds 30\n"
        "dump run\n",
        9);
    ASSERT_EQ(died.exitCode, 0) << died.err;
    const json second = died.jsonLines().at(0);
    ASSERT_FALSE(second["alive"].get<bool>());
    const auto verified = runZelk({"--verify", (scratch / "data" / "last-run.replay").string()});
    ASSERT_EQ(verified.exitCode, 0) << verified.err << verified.out;
    const json result = verified.jsonLines().at(0);
    EXPECT_EQ(result["seed"], second["seed"]);
    EXPECT_EQ(result["score"], second["score"]);
    EXPECT_EQ(result["coins"], second["coins"]);
}

} // namespace
} // namespace zelk::testing
