#pragma once
// The leaderboard server's endpoints as blocking calls, each request signed with the
// install's key. Used from the online client's own thread, never from the main thread.

#include "protocol/SignedRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
class Client;
}

namespace zelk::online {

struct BoardRow {
    std::int64_t rank = 0;
    std::int64_t playerId = 0;
    std::string displayName;
    std::int64_t score = 0;
    bool verified = false;
};

struct BoardView {
    std::string board; // "alltime" or "daily"
    std::uint64_t seed = 0;
    std::vector<BoardRow> top;
    std::int64_t players = 0;
    std::optional<BoardRow> mine; // the player's own entry, with its rank
};

class ServerConnection {
public:
    // `url`: "http://host:port" or "https://host:port". Throws std::invalid_argument.
    ServerConnection(const std::string& url, std::function<std::int64_t()> nowSeconds);
    ~ServerConnection();

    // Each returns false (with `error` set) when the server cannot be reached or refuses.
    std::optional<std::int64_t> registerPlayer(const protocol::KeyPair& keys,
                                               const std::string& displayName, std::string& error);
    bool submitScore(const protocol::KeyPair& keys, std::int64_t playerId,
                     const std::vector<std::uint8_t>& replay, std::int64_t claimedScore,
                     std::string& error);
    bool reportAchievement(const protocol::KeyPair& keys, std::int64_t playerId,
                           const std::string& achievement, std::string& error);
    // The top `count` of a board (all time, or of `seed`), and `playerId`'s place on it.
    std::optional<BoardView> fetchBoard(std::optional<std::uint64_t> seed, int count,
                                        std::int64_t playerId, std::string& error);

    // The achievement identifiers `playerId` has unlocked.
    std::optional<std::vector<std::string>> fetchAchievements(std::int64_t playerId,
                                                              std::string& error);

private:
    std::optional<BoardView> readBoard(std::optional<std::uint64_t> seed, int count,
                                       std::int64_t playerId, std::string& error);
    std::optional<std::string> post(const protocol::KeyPair& keys, std::int64_t playerId,
                                    const std::string& path, const std::string& body,
                                    std::string& error);
    std::unique_ptr<httplib::Client> client_;
    std::function<std::int64_t()> nowSeconds_;
};

} // namespace zelk::online
