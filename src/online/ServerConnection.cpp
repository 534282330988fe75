#include "online/ServerConnection.h"

#include <chrono>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace zelk::online {

namespace {

using nlohmann::json;

std::string refusal(const httplib::Result& result) {
    if (!result) {
        return "the server cannot be reached (" + httplib::to_string(result.error()) + ")";
    }
    const json body = json::parse(result->body, nullptr, false);
    std::string why = "the server answered " + std::to_string(result->status);
    if (body.is_object() && body.contains("message") && body["message"].is_string()) {
        why += ": " + body["message"].get<std::string>();
    }
    return why;
}

BoardRow rowOf(const json& entry) {
    BoardRow row;
    row.rank = entry.value("rank", std::int64_t{0});
    row.playerId = entry.value("playerId", std::int64_t{0});
    row.displayName = entry.value("displayName", std::string());
    row.score = entry.value("score", std::int64_t{0});
    row.verified = entry.value("verified", false);
    row.replayId = entry.value("replayId", std::int64_t{0});
    return row;
}

} // namespace

ServerConnection::ServerConnection(const std::string& url, std::function<std::int64_t()> nowSeconds)
    : nowSeconds_(std::move(nowSeconds)) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        throw std::invalid_argument("the server's address must start with http:// or https://");
    }
    client_ = std::make_unique<httplib::Client>(url);
    if (!client_->is_valid()) {
        throw std::invalid_argument("the server's address is not a valid URL: " + url);
    }
    // The exit cancels a request in flight; a connection being made it cannot, so that wait
    // stays short.
    client_->set_connection_timeout(1, 0);
    client_->set_read_timeout(20, 0);
    client_->set_write_timeout(10, 0);
}

ServerConnection::~ServerConnection() = default;

std::optional<std::string> ServerConnection::post(const protocol::KeyPair& keys,
                                                  std::int64_t playerId, const std::string& path,
                                                  const std::string& body, std::string& error) {
    for (int attempt = 0;; ++attempt) {
        {
            std::lock_guard lock(cancelMutex_);
            if (cancel_) {
                error = "the game is closing";
                lastRefusal_ = {};
                return std::nullopt;
            }
        }
        // Signed anew each time: a nonce is used once.
        const protocol::Signature s =
            protocol::signRequest(keys.secretKey, "POST", path, body, nowSeconds_());
        httplib::Headers headers = {{std::string(protocol::timestampHeader), s.timestamp},
                                    {std::string(protocol::nonceHeader), s.nonce},
                                    {std::string(protocol::signatureHeader), s.signature}};
        if (playerId != 0) {
            headers.emplace(std::string(protocol::playerHeader), std::to_string(playerId));
        }
        const auto result = client_->Post(path, headers, body, "application/json");
        if (result && result->status / 100 == 2) {
            lastRefusal_ = {result->status, {}};
            return result->body;
        }
        error = refusal(result);
        lastRefusal_ = {result ? result->status : 0, {}};
        if (result) {
            const json answer = json::parse(result->body, nullptr, false);
            if (answer.is_object() && answer.contains("error") && answer["error"].is_string()) {
                lastRefusal_.code = answer["error"].get<std::string>();
            }
        }
        if (lastRefusal_.status != 503 || attempt == 2 || !pause(0.3 * (attempt + 1))) {
            return std::nullopt;
        }
    }
}

bool ServerConnection::pause(double seconds) {
    std::unique_lock lock(cancelMutex_);
    return !cancelled_.wait_for(lock, std::chrono::duration<double>(seconds),
                                [&] { return cancel_; });
}

void ServerConnection::cancel() {
    {
        std::lock_guard lock(cancelMutex_);
        cancel_ = true;
    }
    cancelled_.notify_all();
    client_->stop();
}

std::optional<std::int64_t> ServerConnection::registerPlayer(const protocol::KeyPair& keys,
                                                             const std::string& displayName,
                                                             std::string& error) {
    const std::string body =
        json{{"displayName", displayName}, {"publicKey", protocol::toBase64(keys.publicKey)}}
            .dump();
    const auto answer = post(keys, 0, "/v1/players", body, error);
    if (!answer) {
        return std::nullopt;
    }
    const json reply = json::parse(*answer, nullptr, false);
    if (!reply.is_object() || !reply.contains("playerId") ||
        !reply["playerId"].is_number_integer()) {
        error = "the server's answer holds no player id";
        return std::nullopt;
    }
    return reply["playerId"].get<std::int64_t>();
}

bool ServerConnection::submitScore(const protocol::KeyPair& keys, std::int64_t playerId,
                                   const std::vector<std::uint8_t>& replay,
                                   std::int64_t claimedScore, std::string& error,
                                   StoredScore* stored) {
    const std::string body =
        json{{"replay", protocol::toBase64(replay)}, {"claimedScore", claimedScore}}.dump();
    const auto answer = post(keys, playerId, "/v1/scores", body, error);
    if (answer && stored) {
        const json taken = json::parse(*answer, nullptr, false);
        if (taken.is_object() && taken.contains("scoreId") &&
            taken["scoreId"].is_number_integer() && taken.contains("score") &&
            taken["score"].is_number_integer()) {
            *stored = {taken["scoreId"].get<std::int64_t>(), taken["score"].get<std::int64_t>()};
        }
    }
    return answer.has_value();
}

bool ServerConnection::reportAchievement(const protocol::KeyPair& keys, std::int64_t playerId,
                                         const std::string& achievement, std::string& error) {
    return post(keys, playerId, "/v1/achievements", json{{"achievement", achievement}}.dump(),
                error)
        .has_value();
}

std::optional<std::vector<std::string>> ServerConnection::fetchAchievements(std::int64_t playerId,
                                                                            std::string& error) {
    const auto got = client_->Get("/v1/players/" + std::to_string(playerId) + "/achievements");
    if (!got || got->status != 200) {
        error = refusal(got);
        return std::nullopt;
    }
    const json body = json::parse(got->body, nullptr, false);
    std::vector<std::string> ids;
    if (body.is_object() && body.contains("achievements") && body["achievements"].is_array()) {
        for (const json& id : body["achievements"]) {
            if (id.is_string()) {
                ids.push_back(id.get<std::string>());
            }
        }
    }
    return ids;
}

std::optional<BoardView> ServerConnection::fetchBoard(std::optional<std::uint64_t> seed, int count,
                                                      std::int64_t playerId, std::string& error) {
    try {
        return readBoard(seed, count, playerId, error);
    } catch (const json::exception&) {
        error = "the server's board is not readable";
        return std::nullopt;
    }
}

std::optional<std::vector<std::uint8_t>> ServerConnection::fetchReplay(std::int64_t replayId,
                                                                       std::string& error) {
    const auto got = client_->Get("/v1/replays/" + std::to_string(replayId));
    if (!got || got->status != 200) {
        error = refusal(got);
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(got->body.begin(), got->body.end());
}

std::optional<BoardView> ServerConnection::readBoard(std::optional<std::uint64_t> seed, int count,
                                                     std::int64_t playerId, std::string& error) {
    const std::string base = seed ? "/v1/leaderboards/daily/" + std::to_string(*seed)
                                  : std::string("/v1/leaderboards/alltime");
    const auto top = client_->Get(base + "?top=" + std::to_string(count));
    if (!top || top->status != 200) {
        error = refusal(top);
        return std::nullopt;
    }
    const json board = json::parse(top->body, nullptr, false);
    if (!board.is_object() || !board.contains("entries") || !board["entries"].is_array()) {
        error = "the server's board is not readable";
        return std::nullopt;
    }
    BoardView view;
    view.board = seed ? "daily" : "alltime";
    view.seed = seed.value_or(0);
    view.players = board.value("players", std::int64_t{0});
    for (const json& entry : board["entries"]) {
        if (entry.is_object()) {
            view.top.push_back(rowOf(entry));
        }
    }
    if (playerId != 0) {
        const auto mine =
            client_->Get(base + "/players/" + std::to_string(playerId) + "?neighbours=0");
        if (mine && mine->status == 200) {
            const json standing = json::parse(mine->body, nullptr, false);
            if (standing.is_object() && standing.contains("player") &&
                standing["player"].is_object()) {
                view.mine = rowOf(standing["player"]);
            }
        }
    }
    return view;
}

} // namespace zelk::online
