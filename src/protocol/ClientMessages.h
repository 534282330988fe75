#pragma once
// What the game's online clients send to the leaderboard server and read from its answers,
// whatever carries them (a blocking connection on the desktop, the browser's fetch in the
// page): the same paths, bodies and signed headers, so the server cannot tell one client from
// the other.

#include "protocol/SignedRequest.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelk::protocol {

struct BoardRow {
    std::int64_t rank = 0;
    std::int64_t playerId = 0;
    std::string displayName;
    std::int64_t score = 0;
    bool verified = false;
    std::int64_t replayId = 0; // the verified run behind the entry (GET /v1/replays/ID)
    bool olderVersion = false; // verified by an older simulation: this game cannot replay it
};

struct BoardView {
    std::string board; // "alltime" or "daily"
    std::uint64_t seed = 0;
    std::vector<BoardRow> top;
    std::int64_t players = 0;
    std::optional<BoardRow> mine; // the player's own entry, with its rank
};

// Why a request failed: the HTTP status (0: no answer) and the server's error code.
struct Refusal {
    int status = 0;
    std::string code;
};

// One request, ready for any transport. `path` is below the server's address.
struct OutgoingRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// A writing request signed anew with `keys` at `nowSeconds` (a nonce is used once: a retry is
// signed again). `playerId` 0: the registration, which names no player yet.
OutgoingRequest signedPost(const KeyPair& keys, std::int64_t playerId, std::string path,
                           std::string body, std::int64_t nowSeconds);

std::string registrationBody(const KeyPair& keys, std::string_view displayName);
std::string scoreBody(std::span<const std::uint8_t> replay, std::int64_t claimedScore);
std::string achievementBody(std::string_view achievement);

// The largest replay the server takes, and so the largest it hands out.
inline constexpr std::size_t maxReplayBytes = 64 * 1024;

inline constexpr std::string_view playersPath = "/v1/players";
inline constexpr std::string_view scoresPath = "/v1/scores";
inline constexpr std::string_view achievementsPath = "/v1/achievements";
// The top `count` of a board: all time, or of the daily run of `seed`.
std::string boardPath(std::optional<std::uint64_t> seed, int count);
// `playerId`'s entry on that board, with the `neighbours` just above and below it.
std::string standingPath(std::optional<std::uint64_t> seed, std::int64_t playerId,
                         int neighbours = 0);
std::string replayPath(std::int64_t replayId);
// The If-None-Match value that names a replay's bytes (the server's ETag of a stored run), so
// a run kept already is not sent again.
std::string replayTag(std::span<const std::uint8_t> replay);
std::string playerAchievementsPath(std::int64_t playerId);

// Reading answers: nothing when the body is not what the server sends.
std::optional<std::int64_t> playerIdOf(std::string_view answer);
std::optional<BoardView> boardOf(std::string_view answer, std::optional<std::uint64_t> seed);
std::optional<BoardRow> standingOf(std::string_view answer);
// A standing with its neighbours: the player's entry and those just above it.
struct Standing {
    BoardRow mine;
    std::vector<BoardRow> above; // in board order: the nearest is the last
};
std::optional<Standing> standingAroundOf(std::string_view answer);
std::optional<std::vector<std::string>> achievementsOf(std::string_view answer);

// The server's answer to a score it verified.
struct ScoreAccepted {
    std::int64_t replayId = 0; // the stored run: GET /v1/replays/ID serves it
    std::int64_t score = 0;    // as the server's re-simulation found it
    std::int64_t rank = 0;     // the player's all-time rank after it (0: none)
    bool stored = false;       // false: the same run was stored before
};
std::optional<ScoreAccepted> scoreAcceptedOf(std::string_view answer);

// A refusal's error code ("name-taken", "unknown-player", "busy", ...), empty if none, and
// its words for a person: "the server answered 422: ...".
std::string errorCodeOf(std::string_view answer);
std::string refusalText(int status, std::string_view answer);

} // namespace zelk::protocol
