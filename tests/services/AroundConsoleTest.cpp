// The console commands and dumps around the run, on the game scene with scripted services.
#include "console/Console.h"
#include "console/dumps/AroundDumps.h"
#include "frontend/headless/HeadlessFrameDriver.h"
#include "menus/MenuFixture.h"
#include "support/JsonLines.h"

#include <gtest/gtest.h>
#include <sstream>

namespace zelk::testing {
namespace {

struct ConsoleFixture : testing::MenuFixture {
    ConsoleFixture() : driver(world), console(world, context, driver, out) {
        dumps::addAroundCommands(console, services);
        load();
    }
    // Runs the script; returns the exit code.
    int run(const std::string& script) {
        std::istringstream in(script);
        out.str("");
        err.str("");
        return console.run(in, "test", err);
    }
    // The JSON lines printed by the last run.
    std::vector<nlohmann::json> printed() const { return testing::jsonLines(out.str()); }

    headless::HeadlessFrameDriver driver;
    std::ostringstream out, err;
    console::Console console;
};

TEST(AroundConsoleTest, DumpsNameEachUiObjectByItsField) {
    ConsoleFixture f;
    ASSERT_EQ(f.run("dump ui\ndump levelmanager\n"), 0) << f.err.str();
    const auto lines = f.printed();
    // One line per dump, in script order; the count is asserted before the lines are indexed.
    ASSERT_EQ(lines.size(), 2u);
    const auto& ui = lines[0];
    EXPECT_EQ(ui["tutCanvas"]["shown"], true);
    EXPECT_EQ(ui["FpsText"]["text"], "60FPS");
    EXPECT_EQ(ui["rewardingAmtText"]["text"], "200");
    EXPECT_EQ(ui["EQButtText"][0]["text"], "EQUIPPED");
    EXPECT_EQ(ui["CoinAmtGO"].size(), 4u);
    // Only the presence of these two fields is checked, not what they hold.
    EXPECT_TRUE(ui["EnergySlider"].contains("value"));
    EXPECT_TRUE(ui["ZelkTab"].contains("tint"));
    EXPECT_EQ(ui["MenuMastah"]["shown"], false);
    EXPECT_EQ(lines[1]["subject"], "Zelk Drift");
    EXPECT_EQ(lines[1]["rateLink"], "market://details?id=com.zelk.drift");
}

TEST(AroundConsoleTest, ServiceCommandsDriveTheScriptedServices) {
    ConsoleFixture f;
    ASSERT_EQ(f.run("services signin ok\n"
                    "click CloseTut\n"
                    "frames 1\n"
                    "click ShowLeaderBoard\n"
                    "frames 2\n"
                    "click ShowLeaderBoard\n"
                    "frames 1\n"
                    "dump services\n"
                    "services signout\n"
                    "dump services\n"
                    "ads ready on\n"
                    "ads result skipped\n"
                    "click ShowRewardingAd\n"
                    "frames 2\n"
                    "dump ads\n"
                    "clock set 2026-03-14T20:00:00\n"
                    "app pause\n"
                    "dump notifications\n"
                    "app resume\n"
                    "click RateUs\n"
                    "frames 1\n"
                    "dump links\n"),
              0)
        << f.err.str();
    const auto lines = f.printed();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]["signedIn"], true);
    EXPECT_EQ(lines[0]["screens"][0], "leaderboard CgkIleaderboard001");
    EXPECT_EQ(lines[1]["signedIn"], false);
    EXPECT_EQ(lines[2]["rewardedShows"], nlohmann::json::array({"skipped"}));
    EXPECT_EQ(lines[2]["rewardingAmtInt"], 200);
    const auto& scheduled = lines[3]["scheduled"];
    ASSERT_EQ(scheduled.size(), 1u);
    // Three hours after the 20:00 set in the script.
    EXPECT_EQ(scheduled[0]["fireTime"], "2026-03-14T23:00:00");
    EXPECT_EQ(scheduled[0]["channel"], "0");
    EXPECT_EQ(lines[3]["channels"][0]["importance"], 4);
    EXPECT_EQ(lines[4]["opened"][0], "market://details?id=com.zelk.drift");
}

TEST(AroundConsoleTest, TouchesLastOneFrameAndBadLinesSayWhatIsWrong) {
    ConsoleFixture f;
    engine::Camera* camera = f.world.findWithTag("MainCamera")->camera();
    const float fov = camera->fieldOfView;
    ASSERT_EQ(f.run("touches 2 100 100 20 0 300 100 -20 0\nframes 1\nframes 1\n"), 0)
        << f.err.str();
    EXPECT_FLOAT_EQ(camera->fieldOfView, fov + 20); // pinched together by 40 pixels, once
    EXPECT_EQ(f.world.input().touchCount(), 0u);

    const struct {
        const char* line;
        const char* says;
    } bad[] = {
        {"clock set 2026-02-30T10:00:00", "no such date"},
        {"clock set tomorrow", "YYYY-MM-DDTHH:MM:SS"},
        {"touches 2 1 2 3 4", "need 8 numbers"},
        {"ads result maybe", "finished"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE("case " + std::to_string(&b - &*std::begin(bad)));
        EXPECT_EQ(f.run(std::string(b.line) + "\n"), 2) << b.line;
        EXPECT_NE(f.err.str().find(b.says), std::string::npos) << b.line << ": " << f.err.str();
    }
}

} // namespace
} // namespace zelk::testing
