// Reads from a streaming replica (server.read_database): a verified score reaches the replica's
// board within a second, and while the primary is down the boards and replays are still served
// while writes answer 503.

#include "server/ServerFixture.h"

#include <chrono>
#include <thread>

namespace zelk::testing {
namespace {

class Replica : public ServerFixture {};

TEST_F(Replica, ReadsComeFromTheReplicaAndOutliveThePrimary) {
    PostgresInstance replica(PostgresInstance::ReplicaOf{postgres});
    auto settings = defaultSettings();
    settings.readDatabase = replica.conninfo();
    startServer(settings);
    const auto run = recordRun(shortRun, 9);
    const auto ada = registerPlayer("Ada");
    const auto posted = submit(ada, run.replay);
    ASSERT_EQ(posted.status, 201) << posted.body.dump();

    // Replication is asynchronous: the board is read again until it shows the run, a second
    // at most.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    Reply board = get("/v1/leaderboards/alltime");
    while (board.body["entries"].empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        board = get("/v1/leaderboards/alltime");
    }
    ASSERT_EQ(board.body["entries"].size(), 1u) << "not on the replica's board within a second";
    EXPECT_EQ(board.body["entries"][0]["score"], run.score);
    const std::string replay =
        "/v1/replays/" + std::to_string(board.body["entries"][0]["replayId"].get<std::int64_t>());

    postgres.stop();
    EXPECT_EQ(get("/v1/leaderboards/alltime").body["entries"], board.body["entries"]);
    EXPECT_EQ(get("/v1/leaderboards/alltime/players/" + std::to_string(ada.id)).body["rank"], 1);
    const auto bytes = client->Get(replay);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->status, 200);
    EXPECT_EQ(bytes->body, std::string(run.replay.begin(), run.replay.end()));
    const auto write = submit(ada, recordRun(longerRun, 9).replay);
    EXPECT_EQ(write.status, 503) << write.body.dump();
    EXPECT_EQ(write.body["error"], "database");
}

} // namespace
} // namespace zelk::testing
