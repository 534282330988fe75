// Ranks come from the per-score counts and the ties before a player (counted per block of run
// ids); checked against a plain sort of the same players, with ties across blocks,
// improvements, worse runs and a hidden and shown player mixed in.

#include "server/ServerFixture.h"

#include <algorithm>
#include <map>

namespace zelk::testing {
namespace {

// Checks the boards against contents each test builds itself. The first test keeps its own list of
// best runs beside the store and compares order, ranks and neighbours. The second holds a
// transaction open on one connection while a thread submits through the store, and commits once
// the wait shows in the database. The third adds a row to the migrations table and migrates again.
// Each calls startServer first, because the fixture makes the store and the pool there.
class BoardRanks : public testing::ServerFixture {};

TEST_F(BoardRanks, RanksAndNeighboursMatchASortedBoard) {
    startServer();
    struct Best {
        int score;
        std::int64_t scoreId;
        std::int64_t player;
    };
    std::map<std::int64_t, Best> best;
    std::uint32_t lcg = 12345;
    auto next = [&lcg](std::uint32_t bound) {
        lcg = lcg * 1664525u + 1013904223u;
        return (lcg >> 8) % bound;
    };
    std::vector<std::int64_t> players;
    for (int i = 0; i < 40; ++i) {
        std::string key(32, '\0');
        key[0] = static_cast<char>(i);
        players.push_back(store->registerPlayer(key, "P" + std::to_string(i)));
    }
    auto c = database->borrow();
    for (int i = 0; i < 200; ++i) {
        if (i % 5 == 0) {
            // Run ids jump ahead now and then, so that equal scores fall in several blocks and
            // wide blocks of the tie counts.
            c->exec("SELECT setval('scores_id_seq', nextval('scores_id_seq') + $1)",
                    {server::Param(i % 25 == 0 ? 300'000 : 700)});
        }
        const std::int64_t player = players[next(40)];
        server::VerifiedRun run;
        run.seed = 7;
        run.simulationVersion = 1;
        run.score = static_cast<int>(next(12) * 37); // few distinct scores, many ties, in blocks
        const auto recorded = store->recordScore(player, "r", run, std::nullopt);
        auto it = best.find(player);
        if (it == best.end() || it->second.score < run.score) {
            best[player] = {run.score, recorded.scoreId, player};
        }
    }
    // A player hidden and shown again counts as before.
    ASSERT_TRUE(store->hidePlayer(players[3], "test"));
    ASSERT_TRUE(store->unhidePlayer(players[3]));
    std::vector<Best> sorted;
    for (const auto& [player, b] : best) {
        sorted.push_back(b);
    }
    std::sort(sorted.begin(), sorted.end(), [](const Best& a, const Best& b) {
        return a.score != b.score ? a.score > b.score : a.scoreId < b.scoreId;
    });

    for (const auto board : {server::Board::allTime(), server::Board::ofSeed(7)}) {
        EXPECT_EQ(store->playersOn(board), static_cast<std::int64_t>(sorted.size()));
        const auto top = store->top(board, 10);
        ASSERT_EQ(top.size(), 10u);
        for (std::size_t i = 0; i < top.size(); ++i) {
            EXPECT_EQ(top[i].playerId, sorted[i].player) << i;
        }
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            const auto standing = store->standing(board, sorted[i].player, 2);
            ASSERT_TRUE(standing);
            EXPECT_EQ(standing->entry.rank, static_cast<std::int64_t>(i + 1));
            const std::size_t aboveCount = std::min<std::size_t>(i, 2);
            ASSERT_EQ(standing->above.size(), aboveCount) << i;
            for (std::size_t k = 0; k < aboveCount; ++k) {
                EXPECT_EQ(standing->above[k].playerId, sorted[i - aboveCount + k].player);
                EXPECT_EQ(standing->above[k].rank,
                          static_cast<std::int64_t>(i - aboveCount + k + 1));
            }
            const std::size_t belowCount = std::min<std::size_t>(sorted.size() - i - 1, 2);
            ASSERT_EQ(standing->below.size(), belowCount) << i;
            for (std::size_t k = 0; k < belowCount; ++k) {
                EXPECT_EQ(standing->below[k].playerId, sorted[i + 1 + k].player);
            }
        }
    }
    EXPECT_TRUE(store->top(server::Board::ofSeed(8), 10).empty());
}

// Two first submissions of one player at once (two instances, or two requests): the second
// waits for the first's row and then compares with it, instead of failing on a duplicate.
TEST_F(BoardRanks, TwoFirstSubmissionsOfOnePlayerAtOnceBothCount) {
    startServer();
    const auto player = store->registerPlayer(std::string(32, 'k'), "Twice");
    server::Database other(postgres.conninfo(), 1);
    auto first = other.borrow();
    server::Transaction open(*first);
    const auto scoreId = first
                             ->exec("INSERT INTO scores (player_id, seed, simulation_version, "
                                    "score, level, coins, game_millis, replay) VALUES ($1, 7, 1, "
                                    "5, 0, 0, 1000, 'r') RETURNING id",
                                    {server::Param(player)})
                             .integer(0, 0);
    first->exec("INSERT INTO best_scores (kind, seed, player_id, score, level, game_millis, "
                "score_id) VALUES (0, 0, $1, 5, 0, 1000, $2)",
                {server::Param(player), server::Param(scoreId)});
    // These rows bypass recordScore, so the count of one player at score 5 is written by hand. The
    // improvement to 9 must move that player, not add another.
    first->exec("INSERT INTO board_counts (kind, seed, score, players) VALUES (0, 0, 5, 1)");

    server::VerifiedRun better;
    better.seed = 7;
    better.score = 9;
    std::string failure;
    std::thread second([&] {
        // An exception leaving a thread ends the whole process, so its text is kept here and
        // compared after join, when the thread no longer writes it.
        try {
            store->recordScore(player, "r", better, std::nullopt);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    });
    // Bounded wait until the second submission is blocked on the first's row.
    auto watcher = database->borrow();
    int waiting = 0;
    for (int attempt = 0; attempt < 2000 && waiting == 0; ++attempt) {
        // A statement waiting for another transaction's row shows here as a lock not granted.
        waiting = static_cast<int>(
            watcher->exec("SELECT count(*) FROM pg_locks WHERE NOT granted").integer(0, 0));
        if (waiting == 0) {
            usleep(2'000);
        }
    }
    EXPECT_GT(waiting, 0) << "the second submission never waited for the first";
    // The commit comes before join: the second thread is blocked on this transaction, and join
    // would wait for it forever.
    open.commit();
    second.join();
    EXPECT_EQ(failure, "");
    const auto standing = store->standing(server::Board::allTime(), player, 0);
    ASSERT_TRUE(standing);
    EXPECT_EQ(standing->entry.score, 9);
    EXPECT_EQ(store->playersOn(server::Board::allTime()), 1);
}

// A second start finds the schema in place and changes nothing; a schema from a newer server
// is refused rather than used.
TEST_F(BoardRanks, MigrationsRunOnceAndRefuseANewerSchema) {
    startServer();
    auto connection = database->borrow();
    EXPECT_EQ(server::migrate(*connection), server::latestSchemaVersion());
    connection->exec("INSERT INTO schema_migrations (version) VALUES ($1)",
                     {server::Param(server::latestSchemaVersion() + 1)});
    EXPECT_THROW(server::migrate(*connection), server::DatabaseError);
}

} // namespace
} // namespace zelk::testing
