// A whole launch through the binary's script console, headless: the tutorial, a run to the
// game over, a restart, rewarded videos, a purchase, the app to the background and back; then
// a new process on the same data folder finds everything saved.

#include "support/RunProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelk::testing {
namespace {

using nlohmann::json;

class WholeLaunch : public ::testing::Test {
protected:
    testing::ProcessResult run(const std::string& script) {
        return testing::runScriptIn(scratch, script, 42);
    }
    testing::TempDir scratch;
};

TEST_F(WholeLaunch, PlaysFromTheTutorialToARestartAndKeepsItsSaves) {
    const auto first = run("frame-length 0.02\n"
                           "frames 2\n"
                           "dump ui\n" // 0: the tutorial
                           "click CloseTut\n"
                           "frames 1\n"
                           "click BeginGame\n"
                           "frames 1\n"
                           // Nobody presses: the cube misses the first turn and falls.
                           "seconds 40\n"
                           "dump ui\n"    // 1: the game-over menu
                           "dump prefs\n" // 2
                           "click RestartGame\n"
                           "frames 2\n"
                           "dump ui\n" // 3: a fresh start screen
                           "ads ready on\n"
                           "click ShowRewardingAd\nframes 2\n"
                           "click ShowRewardingAd\nframes 2\n"
                           "click ShowRewardingAd\nframes 2\n"
                           "ads result skipped\n"
                           "click ShowRewardingAd\nframes 2\n"
                           "ads result finished\n"
                           "click ShowRewardingAd\nframes 2\n"
                           "dump ads\n" // 4: 200 + 150 + 100 + 50, one skipped
                           "click OpenTotalThemeMastah\nframes 1\n"
                           "click UnlockBasicZelk2\nframes 1\n"
                           "click EQBasicZelk2\nframes 1\n"
                           "click CloseTotalThemeMastah\nframes 1\n"
                           "clock set 2026-03-14T20:00:00\n"
                           "app pause\n"
                           "dump notifications\n" // 5
                           "app resume\n"
                           "dump notifications\n" // 6
                           "dump ui\n"            // 7
                           "log\n");              // 8
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const auto lines = first.jsonLines();
    ASSERT_EQ(lines.size(), 9u) << first.out;

    EXPECT_EQ(lines[0]["tutCanvas"]["shown"], true);
    EXPECT_EQ(lines[0]["FpsText"]["text"], "60FPS");

    EXPECT_EQ(lines[1]["RepeatGO"]["shown"], true);
    EXPECT_EQ(lines[1]["ResumeGO"]["shown"], false);
    EXPECT_EQ(lines[1]["PauseButton"]["shown"], false);
    const json& saved = lines[2];
    EXPECT_EQ(saved["plain"]["TutieDone"], 1);
    EXPECT_EQ(saved["plain"]["FirstTimeLogin"], 0); // headless: no network, no sign-in
    // The run's pickups (no skin bonus yet); the seed makes them the same every time.
    const int runCoins = saved["secure"]["CoinCountPP"];
    EXPECT_GE(runCoins, 0);

    EXPECT_EQ(lines[3]["tutCanvas"]["shown"], false);
    EXPECT_EQ(lines[3]["MenuMastah"]["shown"], false);
    EXPECT_EQ(lines[3]["PauseButton"]["shown"], true); // the start screen shows it too
    EXPECT_EQ(lines[3]["BeginGameCanvas"]["shown"], true);

    EXPECT_EQ(lines[4]["rewardedShows"],
              json::array({"finished", "finished", "finished", "skipped", "finished"}));
    EXPECT_EQ(lines[4]["rewardingAmtInt"], 25);

    ASSERT_EQ(lines[5]["scheduled"].size(), 1u);
    EXPECT_EQ(lines[5]["scheduled"][0]["title"], "Zelk Drift");
    EXPECT_EQ(lines[5]["scheduled"][0]["fireTime"], "2026-03-14T23:00:00");
    EXPECT_TRUE(lines[6]["scheduled"].empty());

    const json& ui = lines[7];
    EXPECT_EQ(ui["EQButtText"][1]["text"], "EQUIPPED");
    EXPECT_EQ(ui["AdditionalCoinEffectTextGO"]["shown"], true);
    EXPECT_EQ(ui["additionalCoinEffectText"]["text"], "+5%");
    EXPECT_EQ(ui["CoinText"]["text"], std::to_string(runCoins)); // + 500 from videos - 500
    EXPECT_EQ(lines[8], json::array()) << "nothing but the game's own log lines is logged headless";

    // A new process on the same data folder.
    const auto second = run("frames 2\n"
                            "dump prefs\n"
                            "dump ui\n");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const auto again = second.jsonLines();
    ASSERT_EQ(again.size(), 2u) << second.out;
    EXPECT_EQ(again[0]["secure"]["CoinCountPP"], runCoins); // the 500 from the videos spent
    EXPECT_EQ(again[0]["plain"]["BasicZelk2"], 1);
    EXPECT_EQ(again[0]["plain"]["BasicZelkEQ2"], 1);
    EXPECT_EQ(again[0]["plain"]["RewardingCoin"], 25);
    EXPECT_EQ(again[0]["plain"]["TutieDone"], 1);
    EXPECT_EQ(again[1]["tutCanvas"]["shown"], false);
    EXPECT_EQ(again[1]["rewardingAmtText"]["text"], "25");
    EXPECT_EQ(again[1]["EQButtText"][1]["text"], "EQUIPPED");
}

// `dump ui` lists what the player reads, whatever holds a reference to it: each shown
// element's object, text and place.
TEST_F(WholeLaunch, DumpUiListsTheReadoutsThePlayerReads) {
    const auto result = run("frame-length 0.02\n"
                            "frames 2\nclick CloseTut\nframes 1\n"
                            "dump ui\n" // 0: the start screen
                            "click BeginGame\nseconds 1.5\n"
                            "click OpenMenuMastah\nseconds 1\n"
                            "dump ui\n" // 1: paused
                            "click CloseMenuMastah\nseconds 40\n"
                            "dump ui\n"); // 2: the game over
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto lines = result.jsonLines();
    ASSERT_EQ(lines.size(), 3u) << result.out;
    const auto shownText = [](const json& ui, const std::string& object) -> json {
        for (const json& element : ui["shown"]) {
            if (element["object"] == object) {
                EXPECT_EQ(element["rect"].size(), 4u) << object;
                return element.value("text", json());
            }
        }
        return "(not shown)";
    };
    EXPECT_EQ(shownText(lines[0], "StartBestText"), "BEST 0");
    EXPECT_EQ(shownText(lines[0], "StartButton"), "PLAY");
    EXPECT_EQ(shownText(lines[1], "PausedText"), "PAUSED");
    EXPECT_EQ(shownText(lines[1], "StartBestText"), "(not shown)");
    EXPECT_EQ(shownText(lines[2], "DeathCauseText"), "Fell off the track");
    const std::string score = lines[2]["scoreText"]["text"]; // the in-run readout
    EXPECT_EQ(shownText(lines[2], "RunScoreText"), "SCORE " + score);
    EXPECT_EQ(shownText(lines[2], "BestScoreText"), "BEST " + score);
    EXPECT_EQ(shownText(lines[2], "PausedText"), "(not shown)");
}

} // namespace
} // namespace zelk::testing
