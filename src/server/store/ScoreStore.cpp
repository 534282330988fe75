/*
 * Stores players, verified runs, leaderboards, achievements and request bookkeeping in PostgreSQL,
 * one lambda per operation handed to a pool's run(). A submitted run becomes a row in scores, may
 * lift the player's row in best_scores, and then moves four count tables, all in one transaction.
 * Those counts are derived from the bests that are not hidden, and standing() adds them up to find
 * a rank without walking the board, so code that changes or hides a best must adjust them in the
 * same transaction. Writes go through database_, while the board, replay and achievement reads go
 * through reads_, except that standing() can be told to use database_.
 */
#include "server/store/ScoreStore.h"

#include <algorithm>
#include <bit>

namespace zelk::server {

// SQL has no unsigned 64-bit integer, so a seed is stored as the signed number with the same bits:
// the largest seed, 2^64 - 1, becomes -1. The mapping loses nothing and is undone by the opposite
// bit_cast in flaggedRuns(). The queries here compare seeds only for equality, so the changed sign
// does no harm.
std::int64_t seedColumn(std::uint64_t seed) {
    return std::bit_cast<std::int64_t>(seed);
}

namespace {

// entryOf() reads these seven columns by position, 0 to 6, so a change of order here needs the
// same change there. A query that appends a column of its own finds it at index 7, as standing()
// does twice.
constexpr const char* entryColumns =
    "b.player_id, p.display_name, b.score, b.level, b.game_millis, b.score_id, "
    "s.simulation_version";
// The spaces at both ends let this be joined directly between a column list and a WHERE clause.
// The aliases b, p and s are the ones the callers' conditions use.
constexpr const char* entryTables =
    " FROM best_scores b JOIN players p ON p.id = b.player_id JOIN scores s ON s.id = b.score_id ";

// A bytea as the server sends it in text ("\\x0a1b..."), as raw bytes.
std::string unhex(std::string_view text) {
    // The prefix is dropped only when present, so plain hex digits are accepted too.
    if (text.substr(0, 2) == "\\x") {
        text.remove_prefix(2);
    }
    // Two digits make one byte; a leftover odd digit would be ignored.
    std::string raw(text.size() / 2, '\0');
    // Setting bit 0x20 turns an upper-case letter into lower case, so both cases decode alike. For
    // "0a1b" the bytes are 0 * 16 + 10 = 10 and 1 * 16 + 11 = 27. Characters that are not hex
    // digits are not detected.
    const auto digit = [](char ch) { return ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10; };
    for (std::size_t i = 0; i < raw.size(); ++i) {
        raw[i] = static_cast<char>(digit(text[2 * i]) * 16 + digit(text[2 * i + 1]));
    }
    return raw;
}

// The rank is not set here because it is not among the shared columns: top() takes it from the
// row's position, and standing() computes it.
BoardEntry entryOf(const Rows& rows, int row) {
    BoardEntry e;
    e.playerId = rows.integer(row, 0);
    e.displayName = rows.text(row, 1);
    e.score = static_cast<std::int32_t>(rows.integer(row, 2));
    e.level = static_cast<std::int32_t>(rows.integer(row, 3));
    e.gameMillis = rows.integer(row, 4);
    e.scoreId = rows.integer(row, 5);
    e.simulationVersion = static_cast<std::uint32_t>(rows.integer(row, 6));
    return e;
}

// The block of run ids whose ties tie_counts counts together, and the block of scores that
// score_block_counts counts together (migration 3).
constexpr std::int64_t tieBlock = 1024;
// Must stay a whole multiple of tieBlock, since standing() divides one by the other to find the
// first narrow block inside a wide one. One wide block spans 1024 * 1024 = 1048576 run ids.
constexpr std::int64_t wideTieBlock = 1024 * tieBlock; // wide_tie_counts (migration 4)
// Blocks come from integer division: a score of 130 is in block 130 / 64 = 2, which holds scores
// 128 to 191. The stored counts are keyed by these block numbers, so changing any of the block
// sizes makes the existing rows meaningless until they are rebuilt.
constexpr int scoreBlock = 64;

// The kind and seed are always $1 and $2; callers append their own parameters from $3 on, so the
// order of their emplace_back calls fixes the numbering in the SQL.
std::vector<Param> boardParams(const Board& board) {
    return {Param(static_cast<int>(board.kind)), Param(seedColumn(board.seed))};
}

// Lifts `playerId`'s best on `board` to the run `scoreId` when it beats it; keeps the
// per-score counts in step. Runs inside the caller's transaction. A first entry is inserted
// with ON CONFLICT, so two first submissions of one player at once cannot both insert; the
// loser finds the row and compares under its lock.
bool improveBest(Connection& c, const Board& board, std::int64_t playerId, std::int64_t scoreId,
                 const VerifiedRun& run, bool hidden) {
    const int kind = static_cast<int>(board.kind);
    const std::int64_t seed = seedColumn(board.seed);
    // Adds `change` players at one score to all four count tables. Each statement is an upsert:
    // the first player at a score or block creates the row, later ones add to it, and a change of
    // -1 takes one away. countPlayersBests() does the same for all of a player's bests at once, so
    // the two must cover the same tables with the same block arithmetic.
    const auto countScore = [&](int score, std::int64_t runId, int change) {
        if (hidden) {
            return; // a hidden player's bests are off the boards and out of their counts
        }
        c.exec("INSERT INTO board_counts (kind, seed, score, players) VALUES ($1, $2, $3, $4) "
               "ON CONFLICT (kind, seed, score) DO UPDATE SET players = board_counts.players + "
               "EXCLUDED.players",
               {Param(kind), Param(seed), Param(score), Param(change)});
        // Run ids are grouped by integer division: run 2500 falls in block 2500 / 1024 = 2, which
        // holds ids 2048 to 3071.
        c.exec(
            "INSERT INTO tie_counts (kind, seed, score, block, players) VALUES ($1, $2, $3, "
            "$4::bigint / $6, $5) ON CONFLICT (kind, seed, score, block) DO UPDATE SET players "
            "= tie_counts.players + EXCLUDED.players",
            {Param(kind), Param(seed), Param(score), Param(runId), Param(change), Param(tieBlock)});
        c.exec("INSERT INTO wide_tie_counts (kind, seed, score, block, players) VALUES ($1, $2, "
               "$3, $4::bigint / $6, $5) ON CONFLICT (kind, seed, score, block) DO UPDATE SET "
               "players = wide_tie_counts.players + EXCLUDED.players",
               {Param(kind), Param(seed), Param(score), Param(runId), Param(change),
                Param(wideTieBlock)});
        c.exec("INSERT INTO score_block_counts (kind, seed, block, players) VALUES ($1, $2, "
               "$3::integer / $5, $4) ON CONFLICT (kind, seed, block) DO UPDATE SET players = "
               "score_block_counts.players + EXCLUDED.players",
               {Param(kind), Param(seed), Param(score), Param(change), Param(scoreBlock)});
    };
    // The hidden flag is copied onto the new best, so the board queries can filter on best_scores
    // alone without looking at the player.
    Rows inserted =
        c.exec("INSERT INTO best_scores (kind, seed, player_id, score, level, "
               "game_millis, score_id, hidden) VALUES ($1, $2, $3, $4, $5, $6, $7, "
               "$8) ON CONFLICT (kind, seed, player_id) DO NOTHING",
               {Param(kind), Param(seed), Param(playerId), Param(run.score), Param(run.level),
                Param(run.gameMillis), Param(scoreId), Param(hidden ? "true" : "false")});
    // One affected row means the player had no entry on this board, so there is no old score to
    // take out of the counts. Zero means the row already exists.
    if (inserted.affected() == 1) {
        countScore(run.score, scoreId, 1);
        return true;
    }
    // The row lock is held until the caller's transaction ends, so the score compared here is
    // still the stored one when it is overwritten and taken out of the counts.
    Rows old = c.exec("SELECT score, score_id FROM best_scores WHERE kind = $1 AND seed = $2 AND "
                      "player_id = $3 FOR UPDATE",
                      {Param(kind), Param(seed), Param(playerId)});
    const auto oldScore = static_cast<int>(old.integer(0, 0));
    const std::int64_t oldScoreId = old.integer(0, 1);
    // An equal score does not replace the best. Ties rank by the lower run id, so keeping the
    // earlier run also keeps the player's better place.
    if (oldScore >= run.score) {
        return false;
    }
    // The hidden column is left alone: hidePlayer() and unhidePlayer() already keep it in step
    // with the player's state on existing rows.
    c.exec("UPDATE best_scores SET score = $4, level = $5, game_millis = $6, score_id = $7 "
           "WHERE kind = $1 AND seed = $2 AND player_id = $3",
           {Param(kind), Param(seed), Param(playerId), Param(run.score), Param(run.level),
            Param(run.gameMillis), Param(scoreId)});
    // The old pair of score and run id has to be the one that was counted in, or the wrong blocks
    // would be lowered. When old and new fall in the same block, the two changes cancel out there.
    countScore(oldScore, oldScoreId, -1);
    countScore(run.score, scoreId, 1);
    return true;
}

} // namespace

// Reports whether the database answers a trivial query; a DatabaseError becomes false instead of
// reaching the caller.
bool ScoreStore::healthy() {
    // Answers within a second even when the database hangs: a load balancer's check.
    const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    // Borrowing a connection and both attempts share the one deadline, so the second attempt gets
    // only the time that is left. If it fails as well, its error leaves the inner handler and is
    // caught by the outer one.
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

// Registering a key that is already known renames that player and returns the existing id, so a
// repeated registration makes no second player.
std::int64_t ScoreStore::registerPlayer(const std::string& publicKey,
                                        const std::string& displayName) {
    return database_.run([&](Connection& connection) -> std::int64_t {
        Connection* c = &connection;
        try {
            // DO UPDATE rather than DO NOTHING matters here: with DO NOTHING a known key would
            // return no row, and there would be no id to read.
            Rows rows = c->exec(
                "INSERT INTO players (display_name, public_key) VALUES ($1, $2) "
                "ON CONFLICT (public_key) DO UPDATE SET display_name = EXCLUDED.display_name "
                "RETURNING id",
                {Param(displayName), Param::bytes(publicKey)});
            return rows.integer(0, 0);
        } catch (const DatabaseError& e) {
            // 23505 is PostgreSQL's unique violation. A clash on the public key is already
            // absorbed by ON CONFLICT, so what arrives here is a clash on another unique index,
            // the display name's. Other errors pass on unchanged.
            if (e.state == "23505") { // players_by_name
                throw NameTaken();
            }
            throw;
        }
    });
}

// Returns the key as raw bytes, or nullopt for an unknown player. encode() gives bare hex without
// the "\x" prefix, two digits per byte, which the loop turns back into bytes.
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

// True the first time a key's nonce is seen, false when it is still remembered. The insert itself
// is the test, so of two simultaneous requests with the same nonce only one gets true; a separate
// lookup first would let both through.
bool ScoreStore::useNonce(const std::string& publicKey, const std::string& nonce, std::int64_t now,
                          std::int64_t forgetBefore) {
    return database_.run([&](Connection& connection) -> bool {
        Connection* c = &connection;
        // Forgetting old nonces on each call keeps the table small. A nonce seen before
        // `forgetBefore` counts as new again, so that bound must lie further back than the oldest
        // request the caller still accepts.
        c->exec("DELETE FROM request_nonces WHERE seen_at < $1", {Param(forgetBefore)});
        Rows rows =
            c->exec("INSERT INTO request_nonces (public_key, nonce, seen_at) VALUES ($1, $2, "
                    "$3) ON CONFLICT DO NOTHING",
                    {Param::bytes(publicKey), Param(nonce), Param(now)});
        return rows.affected() == 1;
    });
}

// Counts this request in its bucket and minute and returns the total so far, this one included:
// the first request of a minute gets 1. Adding and reading happen in one statement, so
// simultaneous requests get different totals.
int ScoreStore::countRequest(const std::string& bucket, std::int64_t minute) {
    return database_.run([&](Connection& connection) -> int {
        Connection* c = &connection;
        // Keeps the given minute and the one before it, for every bucket: at minute 100, rows of
        // minute 98 and earlier go.
        c->exec("DELETE FROM rate_counts WHERE minute < $1", {Param(minute - 1)});
        Rows rows =
            c->exec("INSERT INTO rate_counts (bucket, minute, hits) VALUES ($1, $2, 1) "
                    "ON CONFLICT (bucket, minute) DO UPDATE SET hits = rate_counts.hits + 1 "
                    "RETURNING hits",
                    {Param(bucket), Param(minute)});
        return static_cast<int>(rows.integer(0, 0));
    });
}

// Stores a verified run and updates the all-time board and, if `seedBoard` is set, the seed's
// board. The run, the bests and the counts are committed together, so no reader sees a best
// without its run or counts that disagree with the bests.
RecordedScore ScoreStore::recordScore(std::int64_t playerId, const std::string& replay,
                                      const VerifiedRun& run,
                                      std::optional<std::int64_t> claimedScore,
                                      const RunInputs& inputs, bool seedBoard) {
    // Builds an array literal such as "{0,120,450}", or "{}" when there were no presses.
    // copiedRun() parses the same form when it reads the column back.
    std::string presses = "{";
    for (std::size_t i = 0; i < inputs.pressMillis.size(); ++i) {
        presses += (i ? "," : "") + std::to_string(inputs.pressMillis[i]);
    }
    presses += "}";
    return database_.run([&](Connection& connection) -> RecordedScore {
        Connection* c = &connection;
        Transaction transaction(*c);
        // The shared lock lets several runs of one player be recorded at once but makes
        // hidePlayer() and unhidePlayer(), which lock the row for update, wait for the commit.
        // Without it a player could be hidden between this read and the counting, and the new best
        // would be counted although hidden.
        Rows player = c->exec("SELECT hidden_reason IS NOT NULL FROM players WHERE id = $1 FOR "
                              "SHARE",
                              {Param(playerId)});
        const bool hidden = player.count() == 1 && player.text(0, 0) == "t";
        Rows inserted = c->exec(
            "INSERT INTO scores (player_id, seed, simulation_version, score, level, coins, "
            "game_millis, claimed_score, replay, input_digest, press_millis) VALUES ($1, $2, $3, "
            "$4, $5, $6, $7, $8, $9, $10, $11) RETURNING id",
            {Param(playerId), Param(seedColumn(run.seed)),
             Param(static_cast<std::int64_t>(run.simulationVersion)), Param(run.score),
             Param(run.level), Param(run.coins), Param(run.gameMillis),
             claimedScore ? Param(*claimedScore) : Param(std::nullopt), Param::bytes(replay),
             Param::bytes(inputs.digest), Param(presses)});
        // The run has to be inserted before the bests, because each best refers to it by the id
        // returned here, which also decides the order of ties.
        RecordedScore out;
        out.scoreId = inserted.integer(0, 0);
        out.newBestAllTime = improveBest(*c, Board::allTime(), playerId, out.scoreId, run, hidden);
        if (seedBoard) {
            out.newBestOfSeed =
                improveBest(*c, Board::ofSeed(run.seed), playerId, out.scoreId, run, hidden);
        }
        transaction.commit();
        return out;
    });
}

// Finds the player's own earliest run with the same input digest, so a run sent again can be
// matched to the one already stored; nullopt if there is none.
std::optional<std::int64_t> ScoreStore::ownRunWith(std::int64_t playerId,
                                                   const std::string& digest) {
    return database_.run([&](Connection& c) -> std::optional<std::int64_t> {
        Rows rows = c.exec("SELECT id FROM scores WHERE input_digest = $1 AND player_id = $2 "
                           "ORDER BY id LIMIT 1",
                           {Param::bytes(digest), Param(playerId)});
        if (rows.count() == 0) {
            return std::nullopt;
        }
        return rows.integer(0, 0);
    });
}

// Tells whether two press lists are nearly the same in timing. The number of pairs is measured
// against the longer list, so extra presses count against a match as much as missing ones. Lists
// in which either side has too few presses never match, since short ones could agree by chance.
bool nearCopy(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b) {
    const std::size_t most = std::max(a.size(), b.size());
    if (std::min(a.size(), b.size()) < fewestPressesForNearCopy) {
        return false;
    }
    // Both are in time order: pair each press with the first unpaired one near it.
    std::size_t i = 0;
    std::size_t j = 0;
    std::size_t paired = 0;
    // Walks both lists once. When two presses are too far apart, the earlier one is skipped,
    // because everything left in the other list is later still and cannot match it. With a
    // tolerance of 10, {100, 500} and {110, 300, 505} pair 100 with 110, skip 300, and pair 500
    // with 505: 2 pairs out of 3.
    while (i < a.size() && j < b.size()) {
        if (std::abs(a[i] - b[j]) <= copyToleranceMillis) {
            ++paired;
            ++i;
            ++j;
        } else if (a[i] < b[j]) {
            ++i;
        } else {
            ++j;
        }
    }
    return static_cast<double>(paired) >= copyShare * static_cast<double>(most);
}

// Looks for another player's run that this one repeats: first by identical digest, then by similar
// press times on the same seed. The flag in the result is true for an exact copy and false for a
// near one. The player's own runs are left out of both searches.
std::optional<CopyOf> ScoreStore::copiedRun(std::int64_t playerId, std::uint64_t seed,
                                            const RunInputs& inputs) {
    return database_.run([&](Connection& c) -> std::optional<CopyOf> {
        // Runs with very few presses skip this test, since different players can easily produce
        // identical short inputs.
        if (inputs.pressMillis.size() >= fewestPressesForExactCopy) {
            Rows same = c.exec("SELECT id, player_id FROM scores WHERE input_digest = $1 AND "
                               "player_id <> $2 ORDER BY id LIMIT 1",
                               {Param::bytes(inputs.digest), Param(playerId)});
            if (same.count() == 1) {
                return CopyOf{same.integer(0, 0), same.integer(0, 1), true};
            }
        }
        if (inputs.pressMillis.size() < fewestPressesForNearCopy) {
            return std::nullopt;
        }
        // Other players' runs of the seed with about as many presses.
        const auto n = static_cast<std::int64_t>(inputs.pressMillis.size());
        // Bounds how far the press counts may differ, so most runs are ruled out by length before
        // their presses are fetched. If copyShare were 0.9, a run of 100 presses would have a
        // slack of 10 and be compared with runs of 89 to 111 presses; the extra 1 on each side
        // allows for rounding.
        const std::int64_t slack =
            n - static_cast<std::int64_t>(copyShare * static_cast<double>(n));
        // At most 500 candidates are compared, the earliest run ids first, which bounds the work
        // for a seed that many have played.
        Rows near = c.exec(
            "SELECT id, player_id, press_millis FROM scores WHERE seed = $1 AND "
            "player_id <> $2 AND press_millis IS NOT NULL AND "
            "cardinality(press_millis) BETWEEN $3 AND $4 ORDER BY id LIMIT 500",
            {Param(seedColumn(seed)), Param(playerId), Param(n - slack - 1), Param(n + slack + 1)});
        for (int row = 0; row < near.count(); ++row) {
            std::vector<std::int32_t> theirs;
            const std::string text = near.text(row, 2); // "{0,120,...}"
            // Starts after the opening brace and takes the digits up to each comma or the closing
            // brace. For "{0,120}" it reads 0 and then 120, and the step past the brace ends the
            // loop. For "{}" the first delimiter is found at once, so the list stays empty.
            for (std::size_t at = 1; at < text.size();) {
                const std::size_t end = text.find_first_of(",}", at);
                if (end == std::string::npos || end == at) {
                    break;
                }
                theirs.push_back(std::stoi(text.substr(at, end - at)));
                at = end + 1;
            }
            if (nearCopy(inputs.pressMillis, theirs)) {
                return CopyOf{near.integer(row, 0), near.integer(row, 1), false};
            }
        }
        return std::nullopt;
    });
}

// An `otherScoreId` of 0 means there is no run to point at and is stored as NULL; flaggedRuns()
// turns that NULL back into 0.
void ScoreStore::flagRun(std::int64_t playerId, std::uint64_t seed, const std::string& reason,
                         std::int64_t otherScoreId, const std::string& replay) {
    database_.run([&](Connection& c) {
        c.exec("INSERT INTO flagged_runs (player_id, seed, reason, other_score_id, replay) VALUES "
               "($1, $2, $3, $4, $5)",
               {Param(playerId), Param(seedColumn(seed)), Param(reason),
                otherScoreId ? Param(otherScoreId) : Param(std::nullopt), Param::bytes(replay)});
        return 0;
    });
}

// The best score and the sum of coins over all the player's stored runs. Without the coalesce, a
// player with no runs would give NULLs instead of zeros.
Progress ScoreStore::progress(std::int64_t playerId) {
    return database_.run([&](Connection& c) -> Progress {
        Rows rows = c.exec("SELECT coalesce(max(score), 0), coalesce(sum(coins), 0) FROM scores "
                           "WHERE player_id = $1",
                           {Param(playerId)});
        return Progress{static_cast<std::int32_t>(rows.integer(0, 0)), rows.integer(0, 1)};
    });
}

namespace {

// Counts a player's shown bests in or out of their boards' counts, in the caller's transaction.
void countPlayersBests(Connection& c, std::int64_t playerId, int change) {
    c.exec("INSERT INTO board_counts (kind, seed, score, players) SELECT kind, seed, score, "
           "count(*) * $2 FROM best_scores WHERE player_id = $1 GROUP BY kind, seed, score "
           "ON CONFLICT (kind, seed, score) DO UPDATE SET players = board_counts.players + "
           "EXCLUDED.players",
           {Param(playerId), Param(change)});
    c.exec("INSERT INTO tie_counts (kind, seed, score, block, players) SELECT kind, seed, score, "
           "score_id / $3, count(*) * $2 FROM best_scores WHERE player_id = $1 GROUP BY kind, "
           "seed, score, score_id / $3 ON CONFLICT (kind, seed, score, block) DO UPDATE SET "
           "players = tie_counts.players + EXCLUDED.players",
           {Param(playerId), Param(change), Param(tieBlock)});
    c.exec("INSERT INTO wide_tie_counts (kind, seed, score, block, players) SELECT kind, seed, "
           "score, score_id / $3, count(*) * $2 FROM best_scores WHERE player_id = $1 GROUP BY "
           "kind, seed, score, score_id / $3 ON CONFLICT (kind, seed, score, block) DO UPDATE SET "
           "players = wide_tie_counts.players + EXCLUDED.players",
           {Param(playerId), Param(change), Param(wideTieBlock)});
    c.exec("INSERT INTO score_block_counts (kind, seed, block, players) SELECT kind, seed, "
           "score / $3, count(*) * $2 FROM best_scores WHERE player_id = $1 GROUP BY kind, seed, "
           "score / $3 ON CONFLICT (kind, seed, block) DO UPDATE SET players = "
           "score_block_counts.players + EXCLUDED.players",
           {Param(playerId), Param(change), Param(scoreBlock)});
}

} // namespace

// Takes a player off every board without deleting anything; false if the player does not exist.
// Hiding someone already hidden only replaces the reason and the time.
bool ScoreStore::hidePlayer(std::int64_t playerId, const std::string& reason) {
    return database_.run([&](Connection& c) {
        Transaction transaction(c);
        // The exclusive lock waits for runs of this player still being recorded and holds back new
        // ones, so the bests counted out below are the complete set.
        Rows player = c.exec("SELECT hidden_reason IS NOT NULL FROM players WHERE id = $1 FOR "
                             "UPDATE",
                             {Param(playerId)});
        if (player.count() == 0) {
            return false;
        }
        // Only the step from shown to hidden touches the counts, since a hidden player's bests
        // were already taken out.
        if (player.text(0, 0) == "f") {
            countPlayersBests(c, playerId, -1);
            c.exec("UPDATE best_scores SET hidden = true WHERE player_id = $1", {Param(playerId)});
        }
        c.exec("UPDATE players SET hidden_reason = $2, hidden_at = now() WHERE id = $1",
               {Param(playerId), Param(reason)});
        transaction.commit();
        return true;
    });
}

// The reverse of hidePlayer(): the bests return to the counts with the scores they have now,
// including any improved while the player was hidden. True also for a player who was not hidden,
// where nothing changes.
bool ScoreStore::unhidePlayer(std::int64_t playerId) {
    return database_.run([&](Connection& c) {
        Transaction transaction(c);
        Rows player = c.exec("SELECT hidden_reason IS NOT NULL FROM players WHERE id = $1 FOR "
                             "UPDATE",
                             {Param(playerId)});
        if (player.count() == 0) {
            return false;
        }
        if (player.text(0, 0) == "t") {
            c.exec("UPDATE best_scores SET hidden = false WHERE player_id = $1", {Param(playerId)});
            countPlayersBests(c, playerId, 1);
            c.exec("UPDATE players SET hidden_reason = NULL, hidden_at = NULL WHERE id = $1",
                   {Param(playerId)});
        }
        transaction.commit();
        return true;
    });
}

// Newest first, at most `limit` rows. The time is formatted in UTC by the database, so it does not
// depend on the session's time zone.
std::vector<FlaggedRun> ScoreStore::flaggedRuns(int limit) {
    return database_.run([&](Connection& c) {
        Rows rows =
            c.exec("SELECT f.id, f.player_id, p.display_name, f.seed, f.reason, "
                   "coalesce(f.other_score_id, 0), "
                   "to_char(f.flagged_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"') "
                   "FROM flagged_runs f JOIN players p ON p.id = f.player_id "
                   "ORDER BY f.id DESC LIMIT $1",
                   {Param(limit)});
        std::vector<FlaggedRun> out;
        for (int i = 0; i < rows.count(); ++i) {
            out.push_back({rows.integer(i, 0), rows.integer(i, 1), rows.text(i, 2),
                           std::bit_cast<std::uint64_t>(rows.integer(i, 3)), rows.text(i, 4),
                           rows.integer(i, 5), rows.text(i, 6)});
        }
        return out;
    });
}

// Reads runs page by page in id order: start with `afterScoreId` 0, then pass the last id
// received. A `playerId` of 0 selects the runs of all players.
std::vector<StoredRun> ScoreStore::storedRuns(std::int64_t playerId, std::int64_t afterScoreId,
                                              int limit) {
    return database_.run([&](Connection& c) {
        Rows rows = c.exec("SELECT id, player_id, simulation_version, score, replay FROM scores "
                           "WHERE ($1 = 0 OR player_id = $1) AND id > $2 ORDER BY id LIMIT $3",
                           {Param(playerId), Param(afterScoreId), Param(limit)});
        std::vector<StoredRun> out;
        for (int i = 0; i < rows.count(); ++i) {
            out.push_back({rows.integer(i, 0), rows.integer(i, 1),
                           static_cast<std::uint32_t>(rows.integer(i, 2)),
                           static_cast<std::int32_t>(rows.integer(i, 3)), unhex(rows.text(i, 4))});
        }
        return out;
    });
}

// Returns the replay with the hex SHA-256 of its bytes, computed by the database. A hidden
// player's run gives nullopt, just like an id that does not exist, and ownerOf() follows the same
// rule.
std::optional<ReplayBytes> ScoreStore::replayOf(std::int64_t scoreId) {
    return reads_.run([&](Connection& c) -> std::optional<ReplayBytes> {
        Rows rows = c.exec("SELECT s.replay, encode(sha256(s.replay), 'hex') FROM scores s JOIN "
                           "players p ON p.id = s.player_id WHERE s.id = $1 AND "
                           "p.hidden_reason IS NULL",
                           {Param(scoreId)});
        if (rows.count() == 0) {
            return std::nullopt;
        }
        return ReplayBytes{unhex(rows.text(0, 0)), rows.text(0, 1)};
    });
}

std::optional<RunOwner> ScoreStore::ownerOf(std::int64_t scoreId) {
    return reads_.run([&](Connection& c) -> std::optional<RunOwner> {
        Rows rows = c.exec("SELECT p.id, p.display_name, s.score FROM scores s JOIN players p ON "
                           "p.id = s.player_id WHERE s.id = $1 AND p.hidden_reason IS NULL",
                           {Param(scoreId)});
        if (rows.count() == 0) {
            return std::nullopt;
        }
        return RunOwner{rows.integer(0, 0), rows.text(0, 1),
                        static_cast<std::int32_t>(rows.integer(0, 2))};
    });
}

// The first `count` entries, higher scores first and, among equal scores, the lower run id first.
// The list starts at the top of the board, so a row's position is its rank.
std::vector<BoardEntry> ScoreStore::top(const Board& board, int count) {
    return reads_.run([&](Connection& connection) -> std::vector<BoardEntry> {
        Connection* c = &connection;
        auto params = boardParams(board);
        params.emplace_back(count);
        Rows rows = c->exec(std::string("SELECT ") + entryColumns + entryTables +
                                "WHERE b.kind = $1 AND b.seed = $2 AND NOT b.hidden "
                                "ORDER BY -b.score, b.score_id "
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

// Adds up the per-score counts instead of counting entries, so the cost grows with the number of
// different scores, not of players. Hidden players are not included, and an empty board gives 0.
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

// The player's entry, its rank, and up to `neighbours` entries on each side; nullopt if the player
// has no shown entry on the board. `fromPrimary` reads through the pool that takes the writes, for
// a caller that needs to see a change just made.
std::optional<PlayerStanding> ScoreStore::standing(const Board& board, std::int64_t playerId,
                                                   int neighbours, bool fromPrimary) {
    return (fromPrimary ? database_ : reads_)
        .run([&](Connection& connection) -> std::optional<PlayerStanding> {
            Connection* c = &connection;
            // The numbering the SQL below relies on: $3 is the player, $4 tieBlock, $5 scoreBlock
            // and $6 wideTieBlock.
            auto params = boardParams(board);
            params.emplace_back(playerId);
            params.emplace_back(tieBlock);
            params.emplace_back(scoreBlock);
            params.emplace_back(wideTieBlock);
            // The player's entry and rank in one statement: the players of higher scores from the
            // counts of the higher blocks of scores and of the higher scores of its own, the ties
            // made earlier from the tie counts of the earlier blocks of run ids, and those of the
            // player's own block from the board's index.
            Rows mine =
                c->exec(std::string("SELECT ") + entryColumns +
                            ", 1 + (SELECT coalesce(sum(players), 0) FROM score_block_counts "
                            "WHERE kind = $1 AND seed = $2 AND block > b.score / $5)"
                            " + (SELECT coalesce(sum(players), 0) FROM board_counts WHERE "
                            "kind = $1 AND seed = $2 AND score > b.score AND score < "
                            "(b.score / $5 + 1) * $5)"
                            " + (SELECT coalesce(sum(players), 0) FROM wide_tie_counts WHERE "
                            "kind = $1 AND seed = $2 AND score = b.score AND "
                            "block < b.score_id / $6)"
                            " + (SELECT coalesce(sum(players), 0) FROM tie_counts WHERE "
                            "kind = $1 AND seed = $2 AND score = b.score AND "
                            "block >= b.score_id / $6 * ($6 / $4) AND block < b.score_id / $4)"
                            " + (SELECT count(*) FROM best_scores t WHERE t.kind = $1 AND "
                            "t.seed = $2 AND -t.score = -b.score AND t.score_id >= "
                            "b.score_id / $4 * $4 AND t.score_id < b.score_id AND NOT t.hidden)" +
                            entryTables +
                            "WHERE b.kind = $1 AND b.seed = $2 AND b.player_id = $3 AND "
                            "NOT b.hidden",
                        params);
            if (mine.count() == 0) {
                return std::nullopt;
            }
            PlayerStanding out;
            out.entry = entryOf(mine, 0);
            out.entry.rank = mine.integer(0, 7);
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
                c->exec(std::string("(SELECT ") + entryColumns + ", 0" + entryTables +
                            "WHERE b.kind = $1 AND b.seed = $2 AND NOT b.hidden AND "
                            "(-b.score, b.score_id) < "
                            "(-$3::integer, $4::bigint) ORDER BY -b.score DESC, b.score_id DESC "
                            "LIMIT $5) UNION ALL (SELECT " +
                            entryColumns + ", 1" + entryTables +
                            "WHERE b.kind = $1 AND b.seed = $2 AND NOT b.hidden AND "
                            "(-b.score, b.score_id) > "
                            "(-$3::integer, $4::bigint) ORDER BY -b.score, b.score_id LIMIT $5)",
                        key);
            // A union keeps no order of its own: each side is put in board order here.
            for (int i = 0; i < near.count(); ++i) {
                (near.integer(i, 7) == 0 ? out.above : out.below).push_back(entryOf(near, i));
            }
            const auto boardOrder = [](const BoardEntry& a, const BoardEntry& b) {
                return a.score != b.score ? a.score > b.score : a.scoreId < b.scoreId;
            };
            std::sort(out.above.begin(), out.above.end(), boardOrder);
            std::sort(out.below.begin(), out.below.end(), boardOrder);
            // Ranks count outwards from the player's own. At rank 10 with three entries above,
            // those get 7, 8 and 9, and the entries below start at 11. This needs both lists in
            // board order, hence the sorting first.
            for (std::size_t i = 0; i < out.above.size(); ++i) {
                out.above[i].rank = e.rank - static_cast<std::int64_t>(out.above.size() - i);
            }
            for (std::size_t i = 0; i < out.below.size(); ++i) {
                out.below[i].rank = e.rank + static_cast<std::int64_t>(i) + 1;
            }
            return out;
        });
}

// In the order they were unlocked; the name settles equal times, so the order is the same on each
// call.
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

// True only when this call added the achievement. Unlocking it again changes nothing and returns
// false, so a caller can announce it once.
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
