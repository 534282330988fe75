// The database hangs or restarts under the server: the health check says so within a second,
// requests fail with 503 after their deadline instead of hanging, and after a restart the
// pooled connections are made again without a single failed request.

#include "server/ServerFixture.h"

namespace zelk::testing {
namespace {

class DatabaseFaults : public testing::ServerFixture {};

TEST_F(DatabaseFaults, AFrozenDatabaseGetsAPromptNoAndAThawedOneServesAgain) {
    auto settings = defaultSettings();
    settings.limits.databaseMilliseconds = 1000;
    startServer(settings);
    const auto ada = registerPlayer("Ada");
    ASSERT_EQ(get("/v1/health").status, 200);

    postgres.freeze(true);
    struct Thaw {
        testing::PostgresInstance& p;
        ~Thaw() { p.freeze(false); }
    } thaw{postgres};
    httplib::Client quick("127.0.0.1", port);
    quick.set_read_timeout(3, 0);
    for (int i = 0; i < 2; ++i) { // the pooled connection, then one made anew
        const auto health = quick.Get("/v1/health");
        ASSERT_TRUE(health) << "no answer at all from the health check";
        EXPECT_EQ(health->status, 503);
    }
    const auto board = quick.Get("/v1/leaderboards/alltime");
    ASSERT_TRUE(board) << "a board read hung with the database";
    EXPECT_EQ(board->status, 503);

    postgres.freeze(false);
    EXPECT_EQ(get("/v1/health").status, 200);
    EXPECT_EQ(get("/v1/players/" + std::to_string(ada.id) + "/achievements").status, 200);
}

TEST_F(DatabaseFaults, AfterARestartEveryRequestIsServed) {
    startServer();
    const auto ada = registerPlayer("Ada");
    // Every pooled connection has been used once.
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(get("/v1/leaderboards/alltime").status, 200);
    }
    postgres.crashAndRestart();
    for (int i = 0; i < 12; ++i) {
        const testing::Reply read = get("/v1/leaderboards/alltime");
        EXPECT_EQ(read.status, 200) << "read " << i << ": " << read.body.dump();
        EXPECT_EQ(get("/v1/health").status, 200) << "check " << i;
        const testing::Reply mine = get("/v1/players/" + std::to_string(ada.id) + "/achievements");
        EXPECT_EQ(mine.status, 200) << "read " << i << ": " << mine.body.dump();
    }
    EXPECT_EQ(get("/v1/health").status, 200);
}

} // namespace
} // namespace zelk::testing
