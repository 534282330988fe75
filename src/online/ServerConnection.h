#pragma once
// The leaderboard server's endpoints as blocking calls, each request signed with the
// install's key. Used from the online client's own thread, never from the main thread.

#include "protocol/ClientMessages.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace httplib {
class Client;
}

namespace zelk::online {

using protocol::BoardRow;
using protocol::BoardView;
using protocol::Refusal;

// A submission the server took: its stored run (GET /v1/replays/ID) and the verified score.
struct StoredScore {
    std::int64_t scoreId = 0;
    std::int64_t score = 0;
};

class ServerConnection {
public:
    // `url`: "http://host:port" or "https://host:port". Throws std::invalid_argument.
    ServerConnection(const std::string& url, std::function<std::int64_t()> nowSeconds);
    ~ServerConnection();

    // Each returns false (with `error` set, and lastRefusal()) when the server cannot be reached
    // or refuses. A "busy" answer (503) is tried again twice, after 0.3 and 0.6 s.
    std::optional<std::int64_t> registerPlayer(const protocol::KeyPair& keys,
                                               const std::string& displayName, std::string& error);
    // Accepted: the stored run's id and the score the server verified (an answer without them
    // leaves `stored` as it was).
    bool submitScore(const protocol::KeyPair& keys, std::int64_t playerId,
                     const std::vector<std::uint8_t>& replay, std::int64_t claimedScore,
                     std::string& error, StoredScore* stored = nullptr);
    bool reportAchievement(const protocol::KeyPair& keys, std::int64_t playerId,
                           const std::string& achievement, std::string& error);
    // The top `count` of a board (all time, or of `seed`), and `playerId`'s place on it.
    std::optional<BoardView> fetchBoard(std::optional<std::uint64_t> seed, int count,
                                        std::int64_t playerId, std::string& error);

    // `playerId`'s entry on a board (all time, or of `seed`) and the `neighbours` just above
    // and below it; nothing with `error` set when the player has none there (lastRefusal: 404).
    std::optional<protocol::Standing> fetchStanding(std::optional<std::uint64_t> seed,
                                                    std::int64_t playerId, int neighbours,
                                                    std::string& error);

    // The bytes of the stored run `replayId`, as the server verified them. With `known` (bytes
    // the caller keeps of it), an unchanged run is not sent again: `unchanged` is set and the
    // answer is empty.
    std::optional<std::vector<std::uint8_t>> fetchReplay(std::int64_t replayId, std::string& error);
    std::optional<std::vector<std::uint8_t>> fetchReplay(std::int64_t replayId,
                                                         std::span<const std::uint8_t> known,
                                                         bool& unchanged, std::string& error);

    // The achievement identifiers `playerId` has unlocked.
    std::optional<std::vector<std::string>> fetchAchievements(std::int64_t playerId,
                                                              std::string& error);

    const Refusal& lastRefusal() const { return lastRefusal_; }

    // From any thread: ends the request in flight and any wait to retry one; every later call
    // fails at once. For the game's exit, which must not wait for the server.
    void cancel();

private:
    std::optional<std::string> post(const protocol::KeyPair& keys, std::int64_t playerId,
                                    const std::string& path, const std::string& body,
                                    std::string& error);
    // Waits `seconds` unless cancelled; false when cancelled.
    bool pause(double seconds);
    std::unique_ptr<httplib::Client> client_;
    std::function<std::int64_t()> nowSeconds_;
    Refusal lastRefusal_;
    std::mutex cancelMutex_;
    std::condition_variable cancelled_;
    bool cancel_ = false;
};

} // namespace zelk::online
