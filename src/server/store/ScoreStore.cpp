#include "server/store/ScoreStore.h"

#include <algorithm>
#include <bit>

namespace zelk::server {

std::int64_t seedColumn(std::uint64_t seed) {
    return std::bit_cast<std::int64_t>(seed);
}

namespace {

constexpr const char* entryColumns =
    "b.player_id, p.display_name, b.score, b.level, b.game_millis, b.score_id";

BoardEntry entryOf(const Rows& rows, int row) {
    BoardEntry e;
    e.playerId = rows.integer(row, 0);
    e.displayName = rows.text(row, 1);
    e.score = static_cast<std::int32_t>(rows.integer(row, 2));
    e.level = static_cast<std::int32_t>(rows.integer(row, 3));
    e.gameMillis = rows.integer(row, 4);
    e.scoreId = rows.integer(row, 5);
    return e;
}

std::vector<Param> boardParams(const Board& board) {
    return {Param(static_cast<int>(board.kind)), Param(seedColumn(board.seed))};
}

// Lifts `playerId`'s best on `board` to the run `scoreId` when it beats it; keeps the
// per-score counts in step. Runs inside the caller's transaction. A first entry is inserted
// with ON CONFLICT, so two first submissions of one player at once cannot both insert; the
// loser finds the row and compares under its lock.
bool improveBest(Connection& c, const Board& board, std::int64_t playerId, std::int64_t scoreId,
                 const VerifiedRun& run) {
    const int kind = static_cast<int>(board.kind);
    const std::int64_t seed = seedColumn(board.seed);
    const auto countScore = [&](int score, int change) {
        c.exec("INSERT INTO board_counts (kind, seed, score, players) VALUES ($1, $2, $3, $4) "
               "ON CONFLICT (kind, seed, score) DO UPDATE SET players = board_counts.players + "
               "EXCLUDED.players",
               {Param(kind), Param(seed), Param(score), Param(change)});
    };
    Rows inserted = c.exec("INSERT INTO best_scores (kind, seed, player_id, score, level, "
                           "game_millis, score_id) VALUES ($1, $2, $3, $4, $5, $6, $7) "
                           "ON CONFLICT (kind, seed, player_id) DO NOTHING",
                           {Param(kind), Param(seed), Param(playerId), Param(run.score),
                            Param(run.level), Param(run.gameMillis), Param(scoreId)});
    if (inserted.affected() == 1) {
        countScore(run.score, 1);
        return true;
    }
    Rows old = c.exec("SELECT score FROM best_scores WHERE kind = $1 AND seed = $2 AND "
                      "player_id = $3 FOR UPDATE",
                      {Param(kind), Param(seed), Param(playerId)});
    const auto oldScore = static_cast<int>(old.integer(0, 0));
    if (oldScore >= run.score) {
        return false;
    }
    c.exec("UPDATE best_scores SET score = $4, level = $5, game_millis = $6, score_id = $7 "
           "WHERE kind = $1 AND seed = $2 AND player_id = $3",
           {Param(kind), Param(seed), Param(playerId), Param(run.score), Param(run.level),
            Param(run.gameMillis), Param(scoreId)});
    countScore(oldScore, -1);
    countScore(run.score, 1);
    return true;
}

} // namespace

bool ScoreStore::healthy() {
    // Answers within a second even when the database hangs: a load balancer's check.
    const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    try {
        auto c = database_.borrow(deadline);
        try {
            return c->exec("SELECT 1", {}, deadline).count() == 1;
        } catch (const ConnectionLost&) { // restarted since: made again within the deadline
            return c->exec("SELECT 1", {}, deadline).count() == 1;
        }
    } catch (const DatabaseError&) {
        return false;
    }
}

std::int64_t ScoreStore::registerPlayer(const std::string& publicKey,
                                        const std::string& displayName) {
    return database_.run([&](Connection& connection) -> std::int64_t {
        Connection* c = &connection;
        Rows rows =
            c->exec("INSERT INTO players (display_name, public_key) VALUES ($1, $2) "
                    "ON CONFLICT (public_key) DO UPDATE SET display_name = EXCLUDED.display_name "
                    "RETURNING id",
                    {Param(displayName), Param::bytes(publicKey)});
        return rows.integer(0, 0);
    });
}

std::optional<std::string> ScoreStore::publicKeyOf(std::int64_t playerId) {
    return database_.run([&](Connection& connection) -> std::optional<std::string> {
        Connection* c = &connection;
        Rows rows = c->exec("SELECT encode(public_key, 'hex') FROM players WHERE id = $1",
                            {Param(playerId)});
        if (rows.count() == 0) {
            return std::nullopt;
        }
        const std::string hex = rows.text(0, 0);
        std::string raw(hex.size() / 2, '\0');
        for (std::size_t i = 0; i < raw.size(); ++i) {
            raw[i] = static_cast<char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
        }
        return raw;
    });
}

std::optional<std::string> ScoreStore::displayNameOf(std::int64_t playerId) {
    return database_.run([&](Connection& connection) -> std::optional<std::string> {
        Connection* c = &connection;
        Rows rows = c->exec("SELECT display_name FROM players WHERE id = $1", {Param(playerId)});
        if (rows.count() == 0) {
            return std::nullopt;
        }
        return rows.text(0, 0);
    });
}

bool ScoreStore::useNonce(const std::string& publicKey, const std::string& nonce, std::int64_t now,
                          std::int64_t forgetBefore) {
    return database_.run([&](Connection& connection) -> bool {
        Connection* c = &connection;
        c->exec("DELETE FROM request_nonces WHERE seen_at < $1", {Param(forgetBefore)});
        Rows rows =
            c->exec("INSERT INTO request_nonces (public_key, nonce, seen_at) VALUES ($1, $2, "
                    "$3) ON CONFLICT DO NOTHING",
                    {Param::bytes(publicKey), Param(nonce), Param(now)});
        return rows.affected() == 1;
    });
}

int ScoreStore::countRequest(const std::string& bucket, std::int64_t minute) {
    return database_.run([&](Connection& connection) -> int {
        Connection* c = &connection;
        c->exec("DELETE FROM rate_counts WHERE minute < $1", {Param(minute - 1)});
        Rows rows =
            c->exec("INSERT INTO rate_counts (bucket, minute, hits) VALUES ($1, $2, 1) "
                    "ON CONFLICT (bucket, minute) DO UPDATE SET hits = rate_counts.hits + 1 "
                    "RETURNING hits",
                    {Param(bucket), Param(minute)});
        return static_cast<int>(rows.integer(0, 0));
    });
}

RecordedScore ScoreStore::recordScore(std::int64_t playerId, const std::string& replay,
                                      const VerifiedRun& run,
                                      std::optional<std::int64_t> claimedScore) {
    return database_.run([&](Connection& connection) -> RecordedScore {
        Connection* c = &connection;
        Transaction transaction(*c);
        Rows inserted = c->exec(
            "INSERT INTO scores (player_id, seed, simulation_version, score, level, coins, "
            "game_millis, claimed_score, replay) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) "
            "RETURNING id",
            {Param(playerId), Param(seedColumn(run.seed)),
             Param(static_cast<std::int64_t>(run.simulationVersion)), Param(run.score),
             Param(run.level), Param(run.coins), Param(run.gameMillis),
             claimedScore ? Param(*claimedScore) : Param(std::nullopt), Param::bytes(replay)});
        RecordedScore out;
        out.scoreId = inserted.integer(0, 0);
        out.newBestAllTime = improveBest(*c, Board::allTime(), playerId, out.scoreId, run);
        out.newBestOfSeed = improveBest(*c, Board::ofSeed(run.seed), playerId, out.scoreId, run);
        transaction.commit();
        return out;
    });
}

std::vector<BoardEntry> ScoreStore::top(const Board& board, int count) {
    return reads_.run([&](Connection& connection) -> std::vector<BoardEntry> {
        Connection* c = &connection;
        auto params = boardParams(board);
        params.emplace_back(count);
        Rows rows = c->exec(std::string("SELECT ") + entryColumns +
                                " FROM best_scores b JOIN players p ON p.id = b.player_id "
                                "WHERE b.kind = $1 AND b.seed = $2 ORDER BY -b.score, b.score_id "
                                "LIMIT $3",
                            params);
        std::vector<BoardEntry> entries;
        for (int i = 0; i < rows.count(); ++i) {
            entries.push_back(entryOf(rows, i));
            entries.back().rank = i + 1;
        }
        return entries;
    });
}

std::int64_t ScoreStore::playersOn(const Board& board) {
    return reads_.run([&](Connection& connection) -> std::int64_t {
        Connection* c = &connection;
        Rows rows =
            c->exec("SELECT coalesce(sum(players), 0) FROM board_counts WHERE kind = $1 AND "
                    "seed = $2",
                    boardParams(board));
        return rows.integer(0, 0);
    });
}

std::optional<PlayerStanding> ScoreStore::standing(const Board& board, std::int64_t playerId,
                                                   int neighbours, bool fromPrimary) {
    return (fromPrimary ? database_ : reads_)
        .run([&](Connection& connection) -> std::optional<PlayerStanding> {
            Connection* c = &connection;
            auto params = boardParams(board);
            params.emplace_back(playerId);
            // The player's entry and rank in one statement: the players of higher scores from the
            // counts, and the ties made earlier from the board's index.
            Rows mine =
                c->exec(std::string("SELECT ") + entryColumns +
                            ", 1 + (SELECT coalesce(sum(players), 0) FROM board_counts "
                            "WHERE kind = $1 AND seed = $2 AND score > b.score)"
                            " + (SELECT count(*) FROM best_scores t WHERE t.kind = $1 AND "
                            "t.seed = $2 AND -t.score = -b.score AND t.score_id < b.score_id)"
                            " FROM best_scores b JOIN players p ON p.id = b.player_id "
                            "WHERE b.kind = $1 AND b.seed = $2 AND b.player_id = $3",
                        params);
            if (mine.count() == 0) {
                return std::nullopt;
            }
            PlayerStanding out;
            out.entry = entryOf(mine, 0);
            out.entry.rank = mine.integer(0, 6);
            if (neighbours == 0) {
                return out;
            }
            const auto& e = out.entry;
            auto key = boardParams(board);
            key.emplace_back(e.score);
            key.emplace_back(e.scoreId);
            key.emplace_back(neighbours);
            // Those just above (nearest first) and just below, in one statement.
            Rows near =
                c->exec(std::string("(SELECT ") + entryColumns +
                            ", 0 FROM best_scores b JOIN players p ON p.id = b.player_id "
                            "WHERE b.kind = $1 AND b.seed = $2 AND (-b.score, b.score_id) < "
                            "(-$3::integer, $4::bigint) ORDER BY -b.score DESC, b.score_id DESC "
                            "LIMIT $5) UNION ALL (SELECT " +
                            entryColumns +
                            ", 1 FROM best_scores b JOIN players p ON p.id = b.player_id "
                            "WHERE b.kind = $1 AND b.seed = $2 AND (-b.score, b.score_id) > "
                            "(-$3::integer, $4::bigint) ORDER BY -b.score, b.score_id LIMIT $5)",
                        key);
            // A union keeps no order of its own: each side is put in board order here.
            for (int i = 0; i < near.count(); ++i) {
                (near.integer(i, 6) == 0 ? out.above : out.below).push_back(entryOf(near, i));
            }
            const auto boardOrder = [](const BoardEntry& a, const BoardEntry& b) {
                return a.score != b.score ? a.score > b.score : a.scoreId < b.scoreId;
            };
            std::sort(out.above.begin(), out.above.end(), boardOrder);
            std::sort(out.below.begin(), out.below.end(), boardOrder);
            for (std::size_t i = 0; i < out.above.size(); ++i) {
                out.above[i].rank = e.rank - static_cast<std::int64_t>(out.above.size() - i);
            }
            for (std::size_t i = 0; i < out.below.size(); ++i) {
                out.below[i].rank = e.rank + static_cast<std::int64_t>(i) + 1;
            }
            return out;
        });
}

std::vector<std::string> ScoreStore::achievements(std::int64_t playerId) {
    return reads_.run([&](Connection& connection) -> std::vector<std::string> {
        Connection* c = &connection;
        Rows rows = c->exec("SELECT achievement FROM achievements WHERE player_id = $1 ORDER BY "
                            "unlocked_at, achievement",
                            {Param(playerId)});
        std::vector<std::string> out;
        for (int i = 0; i < rows.count(); ++i) {
            out.push_back(rows.text(i, 0));
        }
        return out;
    });
}

bool ScoreStore::unlock(std::int64_t playerId, const std::string& achievement) {
    return database_.run([&](Connection& connection) -> bool {
        Connection* c = &connection;
        Rows rows = c->exec("INSERT INTO achievements (player_id, achievement) VALUES ($1, $2) ON "
                            "CONFLICT DO NOTHING",
                            {Param(playerId), Param(achievement)});
        return rows.affected() == 1;
    });
}

} // namespace zelk::server
