// Scores reach the boards only as replays the server re-simulates: the verified score is
// recorded whatever the client claims, and each seed's board holds only that seed's runs.

#include "replay/ReplayFormat.h"
#include "server/ServerFixture.h"

namespace zelk::testing {
namespace {

using testing::recordRun;

// Records runs of the game, uploads them as signed replays and reads the boards back over HTTP.
// recordRun gives the replay bytes together with the score and level of that run, and these serve
// as the expected values, so no score is written into the tests. One test follows accepted runs
// onto the all-time and per-seed boards. The other alters a replay in five ways and checks that
// each is refused and that the board stays empty.
class Submissions : public testing::ServerFixture {};

TEST_F(Submissions, VerifiedScoresMakeTheAllTimeAndDailyBoards) {
    startServer();
    const auto shortOne = recordRun(testing::shortRun, 9);
    const auto longerOne = testing::recordPersonsRun(4);
    ASSERT_GT(longerOne.score, shortOne.score) << "the fixture needs two different scores";

    const auto ada = registerPlayer("Ada");
    const auto bo = registerPlayer("Bo Drift");
    ASSERT_NE(ada.id, bo.id);

    // Claiming far more than the run made changes nothing: the re-simulated score is kept.
    const auto first = submit(ada, shortOne.replay, 999'999);
    ASSERT_EQ(first.status, 201) << first.body.dump();
    EXPECT_EQ(first.body["score"], shortOne.score);
    EXPECT_EQ(first.body["level"], shortOne.level);
    EXPECT_EQ(first.body["claimedScore"], 999'999);
    EXPECT_EQ(first.body["seed"], 9);
    EXPECT_TRUE(first.body["verified"].get<bool>());
    EXPECT_GT(first.body["gameSeconds"].get<double>(), 1.0);

    const auto second = submit(bo, longerOne.replay);
    ASSERT_EQ(second.status, 201) << second.body.dump();
    EXPECT_EQ(second.body["score"], longerOne.score);
    EXPECT_EQ(second.body["rank"], 1);

    const auto board = get("/v1/leaderboards/alltime?top=10");
    ASSERT_EQ(board.status, 200);
    EXPECT_EQ(board.body["players"], 2);
    ASSERT_EQ(board.body["entries"].size(), 2u);
    EXPECT_EQ(board.body["entries"][0]["displayName"], "Bo Drift");
    EXPECT_EQ(board.body["entries"][0]["score"], longerOne.score);
    EXPECT_EQ(board.body["entries"][1]["displayName"], "Ada");
    EXPECT_EQ(board.body["entries"][1]["score"], shortOne.score);
    EXPECT_TRUE(board.body["entries"][1]["verified"].get<bool>());

    const auto standing =
        get("/v1/leaderboards/alltime/players/" + std::to_string(ada.id) + "?neighbours=2");
    ASSERT_EQ(standing.status, 200) << standing.body.dump();
    EXPECT_EQ(standing.body["rank"], 2);
    ASSERT_EQ(standing.body["above"].size(), 1u);
    EXPECT_EQ(standing.body["above"][0]["playerId"], bo.id);
    EXPECT_TRUE(standing.body["below"].empty());

    // A seed that is no day's daily run has no board of its own (DailyBoard tests the days').
    const auto daily9 = get("/v1/leaderboards/daily/9");
    ASSERT_EQ(daily9.status, 200);
    EXPECT_TRUE(daily9.body["entries"].empty());
    EXPECT_EQ(get("/v1/leaderboards/daily/5/players/" + std::to_string(ada.id)).status, 404);

    // A worse run later leaves the best in place.
    const auto worse = submit(bo, shortOne.replay);
    ASSERT_EQ(worse.status, 201) << worse.body.dump();
    EXPECT_FALSE(worse.body["newBest"].get<bool>());
    EXPECT_EQ(get("/v1/leaderboards/alltime").body["entries"][0]["score"], longerOne.score);
}

// What a replay must be: undamaged, of this simulation, reproducing what it claims, and a
// finished run of bounded length. Each refusal names its reason.
TEST_F(Submissions, ReplaysThatDoNotVerifyAreRefusedWithAReason) {
    auto settings = defaultSettings();
    settings.limits.maxReplayGameSeconds = 20;
    startServer(settings);
    const auto run = recordRun(testing::shortRun, 9);
    const auto player = registerPlayer("Tester");

    auto flipped = run.replay;
    flipped[flipped.size() / 2] ^= 0x01;

    replay::Replay decoded = replay::decodeReplay(run.replay);
    replay::Replay inflated = decoded;
    inflated.claimed.score += 50; // a consistent file (its checksum made anew) that lies
    replay::Replay otherVersion = decoded;
    otherVersion.simulationVersion += 1;
    replay::Replay cut = decoded;
    cut.frameMicros.resize(cut.frameMicros.size() / 2);
    cut.claimed = {};
    replay::Replay stoppedClock = decoded; // a clock so far on that its steps add nothing
    stoppedClock.clocks.time = stoppedClock.clocks.fixedTime = 1e15;
    replay::Replay tooLong = decoded;
    tooLong.frameMicros.insert(tooLong.frameMicros.end(), 60 * 30, 33'333);

    const auto bytes = [](const replay::Replay& r) {
        const auto encoded = replay::encodeReplay(r);
        return std::vector<unsigned char>(encoded.begin(), encoded.end());
    };
    struct Case {
        const char* name;
        std::vector<unsigned char> replay;
        const char* code;
    };
    const Case cases[] = {
        {"one byte changed", flipped, "bad-replay"},
        {"a claim it does not reproduce", bytes(inflated), "not-verified"},
        {"another simulation version", bytes(otherVersion), "simulation-version"},
        {"start clocks no launch reaches", bytes(stoppedClock), "bad-replay"},
        {"a run that has not ended", bytes(cut), "unfinished"},
        {"longer than the cap", bytes(tooLong), "too-long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto refused = submit(player, c.replay);
        EXPECT_EQ(refused.status, 422) << c.name << ": " << refused.body.dump();
        EXPECT_EQ(refused.body["error"], c.code) << c.name << ": " << refused.body.dump();
        EXPECT_FALSE(refused.body.value("message", "").empty()) << c.name;
    }
    EXPECT_TRUE(get("/v1/leaderboards/alltime").body["entries"].empty());

    const auto malformed =
        signedPost("/v1/scores", R"({"replay": "not base64!"})", player.keys.secretKey, player.id);
    EXPECT_EQ(malformed.status, 400);
}

} // namespace
} // namespace zelk::testing
