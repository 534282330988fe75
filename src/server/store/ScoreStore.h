#pragma once
// What the server keeps, as the operations the endpoints need: players and their keys, the
// verified scores and the boards they make, achievements, and the bookkeeping of signed
// requests (nonces seen, requests counted per minute). Everything lives in PostgreSQL, so any
// number of server instances can share one database.

#include "server/db/Database.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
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
    std::uint32_t simulationVersion = 0; // the version that verified the run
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

// What tells one run's inputs from another's (see RunCheck).
struct RunInputs {
    std::string digest; // 32 raw bytes
    std::vector<std::int32_t> pressMillis;
};

struct RecordedScore {
    std::int64_t scoreId = 0;
    bool newBestAllTime = false;
    bool newBestOfSeed = false;
};

// A stored run that another one copies.
struct CopyOf {
    std::int64_t scoreId = 0;
    std::int64_t playerId = 0;
    bool exact = false; // the same inputs; otherwise nearly all presses within the tolerance
};

struct FlaggedRun {
    std::int64_t id = 0;
    std::int64_t playerId = 0;
    std::string displayName;
    std::uint64_t seed = 0;
    std::string reason;
    std::int64_t otherScoreId = 0; // 0: none
    std::string flaggedAt;
};

struct StoredRun {
    std::int64_t scoreId = 0;
    std::int64_t playerId = 0;
    std::uint32_t simulationVersion = 0;
    std::int32_t score = 0;
    std::string replay;
};

// A stored run's replay as it was verified, and a digest of its bytes (lowercase hex).
struct ReplayBytes {
    std::string replay;
    std::string digest;
};

// Whose stored run it is, and what it scored: what the boards show of a run.
struct RunOwner {
    std::int64_t playerId = 0;
    std::string displayName;
    std::int32_t score = 0;
};

// What a player's verified runs have earned: their best score and the coins of all their runs.
struct Progress {
    std::int32_t bestScore = 0;
    std::int64_t coinsCollected = 0;
};

// Near copies: presses within this many milliseconds (three frames at 60 per second) count as
// the same, and a run whose presses are nearly all the same as a stored run's of the same seed
// is a copy of it. Runs with fewer presses than these are too short to tell apart.
inline constexpr std::int32_t copyToleranceMillis = 50;
inline constexpr double copyShare = 0.9;
inline constexpr std::size_t fewestPressesForExactCopy = 3;
inline constexpr std::size_t fewestPressesForNearCopy = 10;

// True when `a` and `b` are near copies by the rule above.
bool nearCopy(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b);

struct NameTaken : std::runtime_error {
    NameTaken() : std::runtime_error("another player has that display name") {}
};

class ScoreStore {
public:
    // Writes, and reads that must see them, go to `database`; board and achievement reads go
    // to `reads`, which may be a replica of it (or the same pool).
    ScoreStore(Database& database, Database& reads) : database_(database), reads_(reads) {}
    explicit ScoreStore(Database& database) : ScoreStore(database, database) {}

    bool healthy();

    // Registers `publicKey` (32 raw bytes) under `displayName`, or renames the player that
    // already holds it. Returns the player's id; throws NameTaken when another player has the
    // name (in any case).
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

    // In one transaction: the run, and each board it improves: all time, and the board of its
    // seed when `seedBoard` (a daily run of a day that is current somewhere).
    RecordedScore recordScore(std::int64_t playerId, const std::string& replay,
                              const VerifiedRun& run, std::optional<std::int64_t> claimedScore,
                              const RunInputs& inputs = {}, bool seedBoard = true);
    // The player's own stored run with these inputs (a re-sent replay), if any.
    std::optional<std::int64_t> ownRunWith(std::int64_t playerId, const std::string& digest);
    // Another player's stored run of `seed` that this one copies, if any.
    std::optional<CopyOf> copiedRun(std::int64_t playerId, std::uint64_t seed,
                                    const RunInputs& inputs);
    void flagRun(std::int64_t playerId, std::uint64_t seed, const std::string& reason,
                 std::int64_t otherScoreId, const std::string& replay);
    Progress progress(std::int64_t playerId);

    // Moderation. Hiding takes every best of the player off every board (kept, and counted
    // again on unhiding); false when there is no such player.
    bool hidePlayer(std::int64_t playerId, const std::string& reason);
    bool unhidePlayer(std::int64_t playerId);
    std::vector<FlaggedRun> flaggedRuns(int limit);
    // Stored runs, of one player (0: every player), in the order they came.
    std::vector<StoredRun> storedRuns(std::int64_t playerId, std::int64_t afterScoreId, int limit);

    // The bytes of stored run `scoreId`, unless there is none or its player is hidden.
    std::optional<ReplayBytes> replayOf(std::int64_t scoreId);
    // Its player and score, on the same terms.
    std::optional<RunOwner> ownerOf(std::int64_t scoreId);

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
