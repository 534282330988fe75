#pragma once
// What the server keeps, as the operations the endpoints need: players and their keys, the
// verified scores and the boards they make, achievements, and the bookkeeping of signed
// requests (nonces seen, requests counted per minute). Everything lives in PostgreSQL, so any
// number of server instances can share one database.

#include "server/db/Database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelk::server {

// A board: all time, or the board of one seed (the daily run's seed of a day).
struct Board {
    enum Kind : int { AllTime = 0, Seed = 1 };
    Kind kind = AllTime;
    std::uint64_t seed = 0;

    static Board allTime() { return {}; }
    static Board ofSeed(std::uint64_t seed) { return {Seed, seed}; }
};

struct BoardEntry {
    std::int64_t rank = 0;
    std::int64_t playerId = 0;
    std::string displayName;
    std::int32_t score = 0;
    std::int32_t level = 0;
    std::int64_t gameMillis = 0;
    std::int64_t scoreId = 0;
};

struct PlayerStanding {
    BoardEntry entry;
    std::vector<BoardEntry> above; // in board order
    std::vector<BoardEntry> below; // in board order
};

struct VerifiedRun {
    std::uint64_t seed = 0;
    std::uint32_t simulationVersion = 0;
    std::int32_t score = 0;
    std::int32_t level = 0;
    std::int32_t coins = 0;
    std::int64_t gameMillis = 0;
};

struct RecordedScore {
    std::int64_t scoreId = 0;
    bool newBestAllTime = false;
    bool newBestOfSeed = false;
};

class ScoreStore {
public:
    // Writes, and reads that must see them, go to `database`; board and achievement reads go
    // to `reads`, which may be a replica of it (or the same pool).
    ScoreStore(Database& database, Database& reads) : database_(database), reads_(reads) {}
    explicit ScoreStore(Database& database) : ScoreStore(database, database) {}

    bool healthy();

    // Registers `publicKey` (32 raw bytes) under `displayName`, or renames the player that
    // already holds it. Returns the player's id.
    std::int64_t registerPlayer(const std::string& publicKey, const std::string& displayName);
    // The raw public key of player `playerId`, if there is one.
    std::optional<std::string> publicKeyOf(std::int64_t playerId);
    std::optional<std::string> displayNameOf(std::int64_t playerId);

    // Records that `publicKey` signed `nonce`; false when it already had (a replayed request).
    // Forgets nonces older than `forgetBefore` (they are refused as stale anyway).
    bool useNonce(const std::string& publicKey, const std::string& nonce, std::int64_t now,
                  std::int64_t forgetBefore);
    // Counts one request of `bucket` in minute `minute`; returns the count so far.
    int countRequest(const std::string& bucket, std::int64_t minute);

    // In one transaction: the run, and each board it improves.
    RecordedScore recordScore(std::int64_t playerId, const std::string& replay,
                              const VerifiedRun& run, std::optional<std::int64_t> claimedScore);

    std::vector<BoardEntry> top(const Board& board, int count);
    std::int64_t playersOn(const Board& board);
    std::optional<PlayerStanding> standing(const Board& board, std::int64_t playerId,
                                           int neighbours, bool fromPrimary = false);

    std::vector<std::string> achievements(std::int64_t playerId);
    // True when it was not unlocked before.
    bool unlock(std::int64_t playerId, const std::string& achievement);

private:
    Database& database_;
    Database& reads_;
};

// Seeds are unsigned 64-bit; the database keeps them as the signed number of the same bits.
std::int64_t seedColumn(std::uint64_t seed);

} // namespace zelk::server
