// The whole path, headless: the game signs in to a real server, plays a run to its game over,
// and on the next scene load reports it with the run's replay; the board it reads back shows
// the score the server verified.

#include "game/daily/DailyRun.h"
#include "server/ServerFixture.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelk::testing {
namespace {

class OnlineClient : public testing::ServerFixture {};

TEST_F(OnlineClient, AHeadlessRunIsReportedVerifiedAndShownOnTheBoard) {
    auto settings = defaultSettings();
    // The game signs with the time of the machine; this server's clock is the test's own.
    settings.limits.clockSkewSeconds = std::int64_t{1} << 40;
    startServer(settings);
    const std::string url = "http://127.0.0.1:" + std::to_string(port);

    testing::TempDir scratch;
    const auto played = testing::runScriptIn(
        scratch,
        // The sign-in (asked for in the first frame) and the report it makes are answered
        // before the run, so that report has no replay yet, however slow the build.
        "frames 2\nonline wait\nframes 2\nonline wait\nframes 2\n" + testing::shortRun +
            "dump run\nonline wait\nframes 2\nclick RestartGame\nframes 3\nonline wait\n"
            "frames 2\nonline daily 9\nclick ShowLeaderBoard\nframes 1\nonline wait\nframes 2\n"
            "dump services\nlog\nclick ShareText\nframes 1\ndump links\n",
        9, {"--online", url});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const auto lines = played.jsonLines();
    ASSERT_EQ(lines.size(), 4u) << played.out;
    const auto& run = lines[0];
    const auto& online = lines[1]["online"];
    ASSERT_FALSE(run["alive"].get<bool>());
    EXPECT_GT(online["playerId"].get<std::int64_t>(), 0);
    EXPECT_EQ(online["submissions"], 1);
    ASSERT_TRUE(online["board"].is_object()) << online.dump();
    ASSERT_EQ(online["board"]["entries"].size(), 1u);
    EXPECT_EQ(online["board"]["entries"][0]["score"], run["score"]);
    EXPECT_TRUE(online["board"]["entries"][0]["verified"].get<bool>());
    EXPECT_EQ(online["board"]["rank"], 1);
    // The leaderboard button fetched the day's board too; seed 9 is no day's daily run, so
    // its board took nothing (ADailyRunIsReportedToTheDaysBoard has a day's).
    EXPECT_EQ(online["screens"], nlohmann::json::array({"leaderboard"}));
    ASSERT_TRUE(online["dailyBoard"].is_object()) << online.dump();
    EXPECT_EQ(online["dailyBoard"]["seed"], 9);
    EXPECT_TRUE(online["dailyBoard"]["entries"].empty()) << online.dump();
    // The first report, before any run, had no replay to send: nothing was sent, and that is
    // no error.
    EXPECT_TRUE(online["errors"].empty()) << online.dump();
    EXPECT_EQ(lines[2], nlohmann::json::array({"Reported score to leaderboardFalse",
                                               "Reported score to leaderboardTrue"}));

    // The server holds the verified run under the name of the settings.
    const auto board = get("/v1/leaderboards/alltime");
    ASSERT_EQ(board.body["entries"].size(), 1u);
    EXPECT_EQ(board.body["entries"][0]["score"], run["score"]);
    EXPECT_EQ(board.body["entries"][0]["displayName"], "Drifter");

    // The submission's answer named the stored run: Share links the page that plays it.
    const auto replayId = board.body["entries"][0]["replayId"].get<std::int64_t>();
    EXPECT_EQ(online["sharedRun"]["replayId"], replayId);
    EXPECT_EQ(online["sharedRun"]["score"], run["score"]);
    const std::string link = "http://127.0.0.1:8000/?run=" + std::to_string(replayId) +
                             "&server=http%3A%2F%2F127.0.0.1%3A" + std::to_string(port);
    const auto shares = lines[3]["shares"];
    ASSERT_EQ(shares.size(), 1u) << lines[3].dump();
    EXPECT_NE(shares[0]["text"].get<std::string>().find(link), std::string::npos)
        << shares[0]["text"];

    // A second launch of the same install keeps its identity and does not register again.
    const auto again = testing::runScriptIn(scratch, "online wait\nframes 2\ndump services\n", 9,
                                            {"--online", url});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.jsonLines().at(0)["online"]["playerId"], online["playerId"]);
    EXPECT_EQ(get("/v1/leaderboards/alltime").body["players"], 1);
}

// A daily run played online goes to the board of the day's seed as well.
TEST_F(OnlineClient, ADailyRunIsReportedToTheDaysBoard) {
    auto settings = defaultSettings();
    settings.limits.clockSkewSeconds = std::int64_t{1} << 40;
    startServer(settings);
    clock.now = 1'798'192'800; // 2026-12-25T10:00:00Z: the day the game plays is current
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    testing::TempDir scratch;
    const auto played = testing::runScriptIn(
        scratch,
        "clock set 2026-12-25T10:00:00\nframes 2\nonline wait\nframes 2\nclick CloseTut\n"
        "frames 5\nclick ToggleDailyRun\nframes 30\nclick BeginGame\nseconds 20\ndump run\n"
        "click RestartGame\nframes 3\nonline wait\nframes 2\ndump services\nlog\n",
        9, {"--online", url});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const auto run = played.jsonLines().at(0);
    ASSERT_FALSE(run["alive"].get<bool>());
    ASSERT_EQ(run["seed"], dailySeed(20261225));
    const auto board = get("/v1/leaderboards/daily/" + std::to_string(dailySeed(20261225)));
    ASSERT_EQ(board.body["entries"].size(), 1u) << board.body.dump() << played.out << played.err;
    EXPECT_EQ(board.body["entries"][0]["score"], run["score"]);
}

TEST_F(OnlineClient, NoServerMeansFailedReportsThatAreOnlyLogged) {
    testing::TempDir scratch;
    // Port 9 of 127.0.0.1 (discard) has no server here.
    // The sign-in is asked for by the scene's start, in the first frame.
    const auto played =
        testing::runScriptIn(scratch, "frames 2\nonline wait\nframes 2\ndump services\nlog\n", 9,
                             {"--online", "http://127.0.0.1:9"});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const auto lines = played.jsonLines();
    ASSERT_EQ(lines.size(), 2u) << played.out;
    EXPECT_EQ(lines[0]["online"]["playerId"], 0);
    EXPECT_FALSE(lines[0]["online"]["errors"].empty());
    EXPECT_TRUE(lines[1].empty()) << "a sign-in that fails reports nothing";
}

// The server is restored from a backup taken before this install registered: the install
// registers again with its key at its next sign-in, and its best run is sent to the new
// registration. Between the two, a launch does not send the acknowledged run again.
TEST_F(OnlineClient, ARestoredServerIsJoinedAgainAndAnAcknowledgedRunIsNotSentAgain) {
    auto settings = defaultSettings();
    settings.limits.clockSkewSeconds = std::int64_t{1} << 40;
    startServer(settings);
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    testing::TempDir scratch;
    const std::string launch = "frames 2\nonline wait\nframes 2\nonline wait\nframes 2\n";
    const auto played = testing::runScriptIn(
        scratch,
        launch + testing::shortRun + "online wait\nframes 2\nclick RestartGame\nframes 3\n" +
            "online wait\nframes 2\n",
        9, {"--online", url});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const auto scores = [&] {
        return database->borrow()->exec("SELECT count(*) FROM scores").integer(0, 0);
    };
    ASSERT_EQ(scores(), 1);

    const auto quiet =
        testing::runScriptIn(scratch, launch + "dump services\n", 9, {"--online", url});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(scores(), 1) << "a launch sent the acknowledged run again";
    EXPECT_TRUE(quiet.jsonLines().at(0)["online"]["errors"].empty()) << quiet.out;
    // Not sent again, still shared: the player's board entry is that run.
    EXPECT_EQ(quiet.jsonLines().at(0)["online"]["sharedRun"]["replayId"],
              database->borrow()->exec("SELECT id FROM scores").integer(0, 0))
        << quiet.out;

    database->borrow()->exec("TRUNCATE players, scores, best_scores, board_counts, achievements, "
                             "flagged_runs");
    const auto restored =
        testing::runScriptIn(scratch, launch + "dump services\n", 9, {"--online", url});
    ASSERT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_TRUE(restored.jsonLines().at(0)["online"]["errors"].empty()) << restored.out;
    const auto board = get("/v1/leaderboards/alltime");
    ASSERT_EQ(board.body["entries"].size(), 1u) << board.body.dump() << restored.out << quiet.out;
    EXPECT_EQ(board.body["entries"][0]["displayName"], "Drifter");
}

// A server that takes the connection and never answers: the game still exits at once.
TEST_F(OnlineClient, TheGamesExitDoesNotWaitForAServerThatDoesNotAnswer) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 16), 0); // connections complete in the backlog, never accepted
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    testing::TempDir scratch;
    const auto started = std::chrono::steady_clock::now();
    const auto played = testing::runScriptIn(scratch, "frames 2\nframes 2\n", 9, {"--online", url});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    close(listener);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    // The sign-in is in flight at the exit; its read would wait 20 seconds.
    EXPECT_LT(seconds, 5.0) << "the exit waited for the server";
}

} // namespace
} // namespace zelk::testing
