#include "server/db/Migrations.h"

#include "server/db/Database.h"

#include <array>
#include <string_view>

namespace zelk::server {

namespace {

// Any number the server's instances agree on; it names this schema's lock.
constexpr std::int64_t migrationLock = 0x5a656c6b4d696772;

// Boards: kind 0 is all time (seed 0), kind 1 the board of one seed (the daily run's).
// best_scores holds each player's best verified run per board; order on a board is by score,
// higher first, then by the earlier run (lower score_id). board_counts holds how many players
// have each score on each board, so a rank is a sum over the distinct scores above a player's
// plus the ties before it: a few hundred rows at most, whatever the number of players.
constexpr std::array<std::string_view, 4> migrations = {
    R"sql(
CREATE TABLE players (
    id BIGSERIAL PRIMARY KEY,
    display_name TEXT NOT NULL,
    public_key BYTEA NOT NULL UNIQUE,
    created_at TIMESTAMPTZ NOT NULL DEFAULT now()
);
CREATE TABLE scores (
    id BIGSERIAL PRIMARY KEY,
    player_id BIGINT NOT NULL REFERENCES players(id),
    seed BIGINT NOT NULL,
    simulation_version INTEGER NOT NULL,
    score INTEGER NOT NULL,
    level INTEGER NOT NULL,
    coins INTEGER NOT NULL,
    game_millis BIGINT NOT NULL,
    claimed_score BIGINT,
    replay BYTEA NOT NULL,
    submitted_at TIMESTAMPTZ NOT NULL DEFAULT now()
);
CREATE INDEX scores_by_player ON scores (player_id, id);
CREATE TABLE best_scores (
    kind SMALLINT NOT NULL,
    seed BIGINT NOT NULL,
    player_id BIGINT NOT NULL REFERENCES players(id),
    score INTEGER NOT NULL,
    level INTEGER NOT NULL,
    game_millis BIGINT NOT NULL,
    score_id BIGINT NOT NULL REFERENCES scores(id),
    PRIMARY KEY (kind, seed, player_id)
);
CREATE INDEX best_scores_order ON best_scores (kind, seed, (-score), score_id);
CREATE TABLE board_counts (
    kind SMALLINT NOT NULL,
    seed BIGINT NOT NULL,
    score INTEGER NOT NULL,
    players BIGINT NOT NULL,
    PRIMARY KEY (kind, seed, score)
);
CREATE TABLE achievements (
    player_id BIGINT NOT NULL REFERENCES players(id),
    achievement TEXT NOT NULL,
    unlocked_at TIMESTAMPTZ NOT NULL DEFAULT now(),
    PRIMARY KEY (player_id, achievement)
);
CREATE TABLE request_nonces (
    public_key BYTEA NOT NULL,
    nonce TEXT NOT NULL,
    seen_at BIGINT NOT NULL,
    PRIMARY KEY (public_key, nonce)
);
CREATE INDEX request_nonces_age ON request_nonces (seen_at);
CREATE TABLE rate_counts (
    bucket TEXT NOT NULL,
    minute BIGINT NOT NULL,
    hits INTEGER NOT NULL,
    PRIMARY KEY (bucket, minute)
);
CREATE INDEX rate_counts_age ON rate_counts (minute);
)sql",
    // 2: moderation (hidden players, flagged runs), copies told apart by their inputs, display
    // names unique whatever their case (a later duplicate gets its id appended).
    R"sql(
ALTER TABLE players ADD COLUMN hidden_reason TEXT;
ALTER TABLE players ADD COLUMN hidden_at TIMESTAMPTZ;
UPDATE players p SET display_name = left(p.display_name, 19 - length(p.id::text)) || '-' || p.id
 WHERE EXISTS (SELECT 1 FROM players q
               WHERE lower(q.display_name) = lower(p.display_name) AND q.id < p.id);
CREATE UNIQUE INDEX players_by_name ON players (lower(display_name));
ALTER TABLE scores ADD COLUMN input_digest BYTEA;
ALTER TABLE scores ADD COLUMN press_millis INTEGER[];
CREATE INDEX scores_by_digest ON scores (input_digest);
CREATE INDEX scores_by_seed ON scores (seed, player_id);
ALTER TABLE best_scores ADD COLUMN hidden BOOLEAN NOT NULL DEFAULT false;
DROP INDEX best_scores_order;
CREATE INDEX best_scores_order ON best_scores (kind, seed, (-score), score_id) WHERE NOT hidden;
CREATE TABLE flagged_runs (
    id BIGSERIAL PRIMARY KEY,
    player_id BIGINT NOT NULL REFERENCES players(id),
    seed BIGINT NOT NULL,
    reason TEXT NOT NULL,
    other_score_id BIGINT REFERENCES scores(id),
    replay BYTEA NOT NULL,
    flagged_at TIMESTAMPTZ NOT NULL DEFAULT now()
);
CREATE INDEX flagged_runs_by_player ON flagged_runs (player_id, id);
)sql",
    // 3: the ties of one score counted per block of 1024 run ids, so that a player's place among
    // thousands of equal scores is a sum over blocks plus a count within one block;
    R"sql(
CREATE TABLE tie_counts (
    kind SMALLINT NOT NULL,
    seed BIGINT NOT NULL,
    score INTEGER NOT NULL,
    block BIGINT NOT NULL,
    players BIGINT NOT NULL,
    PRIMARY KEY (kind, seed, score, block)
);
INSERT INTO tie_counts (kind, seed, score, block, players)
SELECT kind, seed, score, score_id / 1024, count(*) FROM best_scores WHERE NOT hidden
GROUP BY kind, seed, score, score_id / 1024;
-- and the players of each block of 64 scores, so that the players above one are a sum over
-- a few hundred blocks plus the scores of its own block.
CREATE TABLE score_block_counts (
    kind SMALLINT NOT NULL,
    seed BIGINT NOT NULL,
    block INTEGER NOT NULL,
    players BIGINT NOT NULL,
    PRIMARY KEY (kind, seed, block)
);
INSERT INTO score_block_counts (kind, seed, block, players)
SELECT kind, seed, score / 64, sum(players) FROM board_counts GROUP BY kind, seed, score / 64;
)sql",
    // 4: the ties counted per block of 2^20 run ids as well, so that at millions of runs the
    // ties before a player are a sum over a few wide blocks, at most 1024 blocks of 1024, and
    // a count within one block.
    R"sql(
CREATE TABLE wide_tie_counts (
    kind SMALLINT NOT NULL,
    seed BIGINT NOT NULL,
    score INTEGER NOT NULL,
    block BIGINT NOT NULL,
    players BIGINT NOT NULL,
    PRIMARY KEY (kind, seed, score, block)
);
INSERT INTO wide_tie_counts (kind, seed, score, block, players)
SELECT kind, seed, score, block / 1024, sum(players) FROM tie_counts
GROUP BY kind, seed, score, block / 1024;
)sql",
};

} // namespace

int latestSchemaVersion() {
    return static_cast<int>(migrations.size());
}

int migrate(Connection& connection) {
    connection.exec("SELECT pg_advisory_lock($1)", {Param(migrationLock)});
    struct Unlock {
        Connection& c;
        ~Unlock() {
            try {
                c.exec("SELECT pg_advisory_unlock($1)", {Param(migrationLock)});
            } catch (const DatabaseError&) {
            }
        }
    } unlock{connection};
    connection.exec("CREATE TABLE IF NOT EXISTS schema_migrations ("
                    "version INTEGER PRIMARY KEY, applied_at TIMESTAMPTZ NOT NULL DEFAULT now())");
    Rows current = connection.exec("SELECT coalesce(max(version), 0) FROM schema_migrations");
    int version = static_cast<int>(current.integer(0, 0));
    if (version > latestSchemaVersion()) {
        throw DatabaseError("the database's schema is version " + std::to_string(version) +
                            ", newer than this server's " + std::to_string(latestSchemaVersion()) +
                            ": run a newer server");
    }
    for (; version < latestSchemaVersion(); ++version) {
        Transaction transaction(connection);
        // A migration is our own constant text, never input; it may hold several statements,
        // which only the simple query path takes.
        connection.execScript(std::string(migrations[static_cast<std::size_t>(version)]));
        connection.exec("INSERT INTO schema_migrations (version) VALUES ($1)",
                        {Param(version + 1)});
        transaction.commit();
    }
    return version;
}

} // namespace zelk::server
