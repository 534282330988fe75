/*
 * Builds the requests the client sends to the score server and reads the server's JSON answers.
 * The path and body functions make plain strings, which signedPost signs and wraps with the
 * headers. On the way back each reader parses the text, checks the shape it depends on and returns
 * nothing if that is missing. Optional fields fall back to defaults, while a field of the wrong
 * type makes the reader give up. No state is kept between calls.
 */
#include "protocol/ClientMessages.h"

#include <nlohmann/json.hpp>
#include <sodium.h>

namespace zelk::protocol {

namespace {

using nlohmann::json;

// Exceptions are turned off, so malformed text gives a discarded value. That is not an object, so
// the readers' first check covers bad JSON too.
json parsed(std::string_view answer) {
    return json::parse(answer.begin(), answer.end(), nullptr, false);
}

// The entry must be an object. A missing field takes its default, but one of the wrong type, null
// included, throws json::exception, which the callers catch.
BoardRow rowOf(const json& entry) {
    BoardRow row;
    row.rank = entry.value("rank", std::int64_t{0});
    row.playerId = entry.value("playerId", std::int64_t{0});
    row.displayName = entry.value("displayName", std::string());
    row.score = entry.value("score", std::int64_t{0});
    row.verified = entry.value("verified", false);
    row.replayId = entry.value("replayId", std::int64_t{0});
    row.olderVersion = entry.value("olderVersion", false);
    return row;
}

std::string seedBase(std::optional<std::uint64_t> seed) {
    // Tests whether a seed is present, not its value, so seed 0 still names a daily board.
    return seed ? "/v1/leaderboards/daily/" + std::to_string(*seed)
                : std::string("/v1/leaderboards/alltime");
}

} // namespace

OutgoingRequest signedPost(const KeyPair& keys, std::int64_t playerId, std::string path,
                           std::string body, std::int64_t nowSeconds) {
    // Signing comes before the moves below, which empty path and body. The signature is made over
    // these exact texts, so neither may be changed afterwards.
    const Signature s = signRequest(keys.secretKey, "POST", path, body, nowSeconds);
    OutgoingRequest request{"POST", std::move(path), {}, std::move(body)};
    request.headers = {{"Content-Type", "application/json"},
                       {std::string(timestampHeader), s.timestamp},
                       {std::string(nonceHeader), s.nonce},
                       {std::string(signatureHeader), s.signature}};
    // An id of 0 stands for no player, and the header is then left out.
    if (playerId != 0) {
        request.headers.emplace_back(std::string(playerHeader), std::to_string(playerId));
    }
    return request;
}

std::string registrationBody(const KeyPair& keys, std::string_view displayName) {
    // The key is raw bytes, which JSON cannot carry, hence the base64. dump throws if the display
    // name is not valid UTF-8.
    return json{{"displayName", displayName}, {"publicKey", toBase64(keys.publicKey)}}.dump();
}

std::string scoreBody(std::span<const std::uint8_t> replay, std::int64_t claimedScore) {
    return json{{"replay", toBase64(replay)}, {"claimedScore", claimedScore}}.dump();
}

std::string achievementBody(std::string_view achievement) {
    return json{{"achievement", achievement}}.dump();
}

std::string boardPath(std::optional<std::uint64_t> seed, int count) {
    // Seed 42 with a count of 10 gives "/v1/leaderboards/daily/42?top=10".
    return seedBase(seed) + "?top=" + std::to_string(count);
}

std::string standingPath(std::optional<std::uint64_t> seed, std::int64_t playerId, int neighbours) {
    // Without a seed, player 7 and 2 neighbours give
    // "/v1/leaderboards/alltime/players/7?neighbours=2".
    return seedBase(seed) + "/players/" + std::to_string(playerId) +
           "?neighbours=" + std::to_string(neighbours);
}

// Gives the replay's SHA-256 as 64 lower-case hex digits inside double quotes, the quotes being
// part of the tag as in an HTTP ETag.
std::string replayTag(std::span<const std::uint8_t> replay) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, replay.data(), replay.size());
    static constexpr char hex[] = "0123456789abcdef";
    std::string tag = "\"";
    for (const unsigned char byte : digest) {
        // The high half comes first: byte 0xaf adds "a", then "f".
        tag += hex[byte >> 4];
        tag += hex[byte & 15];
    }
    return tag + "\"";
}

std::string replayPath(std::int64_t replayId) {
    return "/v1/replays/" + std::to_string(replayId);
}

std::string playerAchievementsPath(std::int64_t playerId) {
    return "/v1/players/" + std::to_string(playerId) + "/achievements";
}

std::optional<std::int64_t> playerIdOf(std::string_view answer) {
    const json reply = parsed(answer);
    // The type is settled here, so the get below cannot throw and needs no try. A number written
    // as 7.0 is refused, as it is not an integer in JSON terms.
    if (!reply.is_object() || !reply.contains("playerId") ||
        !reply["playerId"].is_number_integer()) {
        return std::nullopt;
    }
    return reply["playerId"].get<std::int64_t>();
}

std::optional<BoardView> boardOf(std::string_view answer, std::optional<std::uint64_t> seed) {
    const json board = parsed(answer);
    if (!board.is_object() || !board.contains("entries") || !board["entries"].is_array()) {
        return std::nullopt;
    }
    try {
        BoardView view;
        view.board = seed ? "daily" : "alltime";
        // The all-time board also gets 0 here, so only the board name tells it from a daily board
        // with seed 0.
        view.seed = seed.value_or(0);
        view.players = board.value("players", std::int64_t{0});
        for (const json& entry : board["entries"]) {
            // An entry that is not an object is skipped, but an object with a field of the wrong
            // type discards the whole board through the catch.
            if (entry.is_object()) {
                view.top.push_back(rowOf(entry));
            }
        }
        return view;
    } catch (const json::exception&) {
        return std::nullopt; // a field of the wrong type
    }
}

std::optional<BoardRow> standingOf(std::string_view answer) {
    const json standing = parsed(answer);
    if (!standing.is_object() || !standing.contains("player") || !standing["player"].is_object()) {
        return std::nullopt;
    }
    try {
        return rowOf(standing["player"]);
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

std::optional<Standing> standingAroundOf(std::string_view answer) {
    const json standing = parsed(answer);
    if (!standing.is_object() || !standing.contains("player") || !standing["player"].is_object()) {
        return std::nullopt;
    }
    try {
        Standing around{rowOf(standing["player"]), {}};
        // The list of rows above is optional: without it the standing is still returned, with that
        // list empty.
        if (standing.contains("above") && standing["above"].is_array()) {
            for (const json& entry : standing["above"]) {
                if (entry.is_object()) {
                    around.above.push_back(rowOf(entry));
                }
            }
        }
        return around;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

std::optional<std::vector<std::string>> achievementsOf(std::string_view answer) {
    const json body = parsed(answer);
    if (!body.is_object() || !body.contains("achievements") || !body["achievements"].is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> ids;
    for (const json& id : body["achievements"]) {
        // Entries that are not strings are skipped. An empty list is a valid answer and differs
        // from the nothing returned for a wrong shape.
        if (id.is_string()) {
            ids.push_back(id.get<std::string>());
        }
    }
    return ids;
}

std::optional<ScoreAccepted> scoreAcceptedOf(std::string_view answer) {
    const json body = parsed(answer);
    // Only scoreId is required, and it becomes the replayId of the result; the other fields may be
    // missing.
    if (!body.is_object() || !body.contains("scoreId") || !body["scoreId"].is_number_integer()) {
        return std::nullopt;
    }
    try {
        ScoreAccepted accepted;
        accepted.replayId = body["scoreId"].get<std::int64_t>();
        accepted.score = body.value("score", std::int64_t{0});
        accepted.rank = body.value("rank", std::int64_t{0});
        accepted.stored = body.value("stored", false);
        return accepted;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

std::string errorCodeOf(std::string_view answer) {
    const json body = parsed(answer);
    if (body.is_object() && body.contains("error") && body["error"].is_string()) {
        return body["error"].get<std::string>();
    }
    // An empty string covers an answer that is not JSON as well as one without an error code.
    return {};
}

std::string refusalText(int status, std::string_view answer) {
    // The status goes in first, so an answer that is not JSON still gives a usable text such as
    // "the server answered 502". With a message of "too old" and status 409 it reads "the server
    // answered 409: too old".
    std::string why = "the server answered " + std::to_string(status);
    const json body = parsed(answer);
    if (body.is_object() && body.contains("message") && body["message"].is_string()) {
        why += ": " + body["message"].get<std::string>();
    }
    return why;
}

} // namespace zelk::protocol
