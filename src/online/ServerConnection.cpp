/*
 * Carries out the leaderboard calls over one HTTP client, blocking the calling thread until an
 * answer, a failure or a cancel. Submissions go through post, which signs each attempt, retries a
 * busy server and notes the outcome in lastRefusal_; reads are GETs sent once, unsigned.
 * cancelMutex_ guards cancel_, which cancel shares with post and pause. lastRefusal_ is written
 * outside that lock, so it belongs to the thread that makes the calls.
 */
#include "online/ServerConnection.h"

#include <chrono>
#include <httplib.h>
#include <stdexcept>

namespace zelk::online {

namespace {

// A result without a response tests false and has no status or body to read, so that case must
// come first.
std::string refusal(const httplib::Result& result) {
    if (!result) {
        return "the server cannot be reached (" + httplib::to_string(result.error()) + ")";
    }
    return protocol::refusalText(result->status, result->body);
}

} // namespace

ServerConnection::ServerConnection(const std::string& url, std::function<std::int64_t()> nowSeconds)
    : nowSeconds_(std::move(nowSeconds)) {
    // rfind from position 0 can match only at the start, which makes this a prefix test. httplib
    // also takes a bare host name, so its own validity check would not demand a scheme.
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
    // These limits bound each wait on the socket, not the whole transfer, so a slow but steady
    // answer may take longer than 20 seconds.
    client_->set_read_timeout(20, 0);
    client_->set_write_timeout(10, 0);
}

// Defined here because the header only declares httplib::Client, and unique_ptr needs the complete
// type to delete it.
ServerConnection::~ServerConnection() = default;

std::optional<std::string> ServerConnection::post(const protocol::KeyPair& keys,
                                                  std::int64_t playerId, const std::string& path,
                                                  const std::string& body, std::string& error) {
    for (int attempt = 0;; ++attempt) {
        {
            // The lock covers the check alone. Held during the request, it would make cancel wait
            // for the very request it has to end.
            std::lock_guard lock(cancelMutex_);
            if (cancel_) {
                error = "the game is closing";
                lastRefusal_ = {};
                return std::nullopt;
            }
        }
        // Signed anew each time: a nonce is used once.
        const protocol::OutgoingRequest request =
            protocol::signedPost(keys, playerId, path, body, nowSeconds_());
        httplib::Headers headers;
        std::string contentType;
        for (const auto& [name, value] : request.headers) {
            if (name == "Content-Type") {
                contentType = value; // httplib sets it from its own argument
            } else {
                headers.emplace(name, value);
            }
        }
        const auto result = client_->Post(path, headers, body, contentType);
        // Integer division takes every status from 200 to 299 as success.
        if (result && result->status / 100 == 2) {
            lastRefusal_ = {result->status, {}};
            return result->body;
        }
        error = refusal(result);
        // Status 0 means no response came, so a failed connection never looks like a 503 and is
        // not retried.
        lastRefusal_ = {result ? result->status : 0,
                        result ? protocol::errorCodeOf(result->body) : std::string()};
        // Attempt 0 waits 0.3 s, attempt 1 waits 0.6 s and attempt 2 gives up, so at most three
        // requests go out. pause stands last so that a final failure returns without waiting. A
        // cancel during the wait leaves the 503 as the reported refusal.
        if (lastRefusal_.status != 503 || attempt == 2 || !pause(0.3 * (attempt + 1))) {
            return std::nullopt;
        }
    }
}

bool ServerConnection::pause(double seconds) {
    std::unique_lock lock(cancelMutex_);
    // The predicate is tested before sleeping and after each wake-up, so an earlier cancel returns
    // at once and a spurious wake-up does not cut the wait short.
    return !cancelled_.wait_for(lock, std::chrono::duration<double>(seconds),
                                [&] { return cancel_; });
}

void ServerConnection::cancel() {
    {
        // Setting the flag under the lock keeps a pause from missing the notification between its
        // test and its sleep. It is set before stop, so a post begun after that finds it.
        std::lock_guard lock(cancelMutex_);
        cancel_ = true;
    }
    cancelled_.notify_all();
    client_->stop();
}

std::optional<std::int64_t> ServerConnection::registerPlayer(const protocol::KeyPair& keys,
                                                             const std::string& displayName,
                                                             std::string& error) {
    // A new player has no id yet, so 0 is passed in its place.
    const auto answer = post(keys, 0, std::string(protocol::playersPath),
                             protocol::registrationBody(keys, displayName), error);
    if (!answer) {
        return std::nullopt;
    }
    // Here the post itself succeeded, so lastRefusal_ holds a 2xx status; the empty result and
    // error tell of the failure.
    const auto id = protocol::playerIdOf(*answer);
    if (!id) {
        error = "the server's answer holds no player id";
    }
    return id;
}

bool ServerConnection::submitScore(const protocol::KeyPair& keys, std::int64_t playerId,
                                   const std::vector<std::uint8_t>& replay,
                                   std::int64_t claimedScore, std::string& error,
                                   StoredScore* stored) {
    const auto answer = post(keys, playerId, std::string(protocol::scoresPath),
                             protocol::scoreBody(replay, claimedScore), error);
    // Acceptance alone decides the return value: an answer that cannot be parsed still counts as a
    // stored score. When it parses, scoreId receives the replay's id.
    if (answer && stored) {
        if (const auto taken = protocol::scoreAcceptedOf(*answer)) {
            *stored = {taken->replayId, taken->score};
        }
    }
    return answer.has_value();
}

bool ServerConnection::reportAchievement(const protocol::KeyPair& keys, std::int64_t playerId,
                                         const std::string& achievement, std::string& error) {
    return post(keys, playerId, std::string(protocol::achievementsPath),
                protocol::achievementBody(achievement), error)
        .has_value();
}

std::optional<std::vector<std::string>> ServerConnection::fetchAchievements(std::int64_t playerId,
                                                                            std::string& error) {
    const auto got = client_->Get(protocol::playerAchievementsPath(playerId));
    if (!got || got->status != 200) {
        error = refusal(got);
        return std::nullopt;
    }
    // A 200 answer that does not parse gives an empty list, not a failure.
    return protocol::achievementsOf(got->body).value_or(std::vector<std::string>());
}

std::optional<BoardView> ServerConnection::fetchBoard(std::optional<std::uint64_t> seed, int count,
                                                      std::int64_t playerId, std::string& error) {
    const auto top = client_->Get(protocol::boardPath(seed, count));
    if (!top || top->status != 200) {
        error = refusal(top);
        lastRefusal_ = {top ? top->status : 0, {}};
        return std::nullopt;
    }
    auto view = protocol::boardOf(top->body, seed);
    if (!view) {
        error = "the server's board is not readable";
        return std::nullopt;
    }
    // Player id 0 skips the second request. If that request fails, the board is still returned and
    // error stays untouched, since the top rows are useful alone.
    if (playerId != 0) {
        const auto mine = client_->Get(protocol::standingPath(seed, playerId));
        if (mine && mine->status == 200) {
            view->mine = protocol::standingOf(mine->body);
        }
    }
    return view;
}

std::optional<std::vector<std::uint8_t>> ServerConnection::fetchReplay(std::int64_t replayId,
                                                                       std::string& error) {
    // With no known bytes no tag is sent and a 304 is not accepted as unchanged, so the flag stays
    // false and can be dropped.
    bool unchanged = false;
    return fetchReplay(replayId, {}, unchanged, error);
}

std::optional<std::vector<std::uint8_t>>
ServerConnection::fetchReplay(std::int64_t replayId, std::span<const std::uint8_t> known,
                              bool& unchanged, std::string& error) {
    unchanged = false;
    httplib::Headers headers;
    if (!known.empty()) {
        headers.emplace("If-None-Match", protocol::replayTag(known));
    }
    // Read no further than a replay can be: a server that sends more is not believed.
    std::vector<std::uint8_t> body;
    bool tooLarge = false;
    const auto got = client_->Get(protocol::replayPath(replayId), headers,
                                  [&](const char* data, std::size_t length) {
                                      // Tested before the append, so body never exceeds
                                      // maxReplayBytes; exactly that many bytes are accepted.
                                      // Returning false makes httplib abort the transfer.
                                      if (body.size() + length > protocol::maxReplayBytes) {
                                          tooLarge = true;
                                          return false;
                                      }
                                      body.insert(body.end(), data, data + length);
                                      return true;
                                  });
    // Must come before got is examined: the aborted transfer is a failed result too, and would be
    // reported as an unreachable server.
    if (tooLarge) {
        error = "the server sent more than any replay holds";
        lastRefusal_ = {}; // not believed: as if there were no answer (a kept copy may do)
        return std::nullopt;
    }
    // A 304 makes sense only when a tag was sent; without known bytes it falls through and is
    // treated as a refusal.
    if (got && got->status == 304 && !known.empty()) {
        unchanged = true;
        return std::vector<std::uint8_t>();
    }
    if (!got || got->status != 200) {
        // The receiver has taken the answer's bytes, refusals included, so the text is built from
        // body and not from got->body.
        error = got ? protocol::refusalText(got->status, std::string(body.begin(), body.end()))
                    : refusal(got);
        lastRefusal_ = {got ? got->status : 0, {}};
        return std::nullopt;
    }
    return body;
}

std::optional<protocol::Standing> ServerConnection::fetchStanding(std::optional<std::uint64_t> seed,
                                                                  std::int64_t playerId,
                                                                  int neighbours,
                                                                  std::string& error) {
    const auto got = client_->Get(protocol::standingPath(seed, playerId, neighbours));
    if (!got || got->status != 200) {
        error = refusal(got);
        lastRefusal_ = {got ? got->status : 0, {}};
        return std::nullopt;
    }
    auto standing = protocol::standingAroundOf(got->body);
    if (!standing) {
        error = "the server's standing is not readable";
    }
    return standing;
}

} // namespace zelk::online
