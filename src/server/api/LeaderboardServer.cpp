/*
 * Turns HTTP requests into calls on the score store and the verifier pool, and turns results and
 * exceptions into JSON replies. The constructor sets up the HTTP server, its failure handling and
 * the routes; bind() has to succeed before serve(), while stop() ends serve() from another thread.
 * Handlers run on several HTTP threads at once and share the store, the pool and the clock. A
 * writing request is parsed, then authenticated, then acted on; reading requests need no
 * signature. A handler refuses by throwing RequestError, which the exception handler turns into
 * the reply.
 */
#include "server/api/LeaderboardServer.h"

#include "protocol/SignedRequest.h"
#include "replay/ReplayFormat.h"
#include "server/api/Requests.h"
#include "server/store/ScoreStore.h"
#include "server/verify/VerifierPool.h"

#include <algorithm>
#include <charconv>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <thread>

namespace zelk::server {

namespace {

using nlohmann::json;

void reply(httplib::Response& response, int status, const json& body) {
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

void replyError(httplib::Response& response, int status, const std::string& code,
                const std::string& message) {
    reply(response, status, json{{"error", code}, {"message", message}});
}

// Takes decimal digits with an optional leading minus and nothing else: "42" and "-7" pass, while
// "", "+7", " 7" and a value beyond 64 bits throw. The end test is what refuses "7x", since
// from_chars stops at the x and still reports success.
std::int64_t wholeNumber(std::string_view text, const char* what) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        throw RequestError(400, "bad-request", std::string(what) + " must be a whole number");
    }
    return value;
}

// Seeds use the full unsigned range, which wholeNumber cannot hold. The daily routes let 20 digits
// through, enough for 18446744073709551615 but also for larger numbers, so those are refused here.
std::uint64_t seedNumber(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        throw RequestError(400, "bad-request", "a seed is a whole number of 0 to 2^64-1");
    }
    return value;
}

// Both ends of the range are allowed, and a value outside it is refused, not clamped: for 1 to
// 100, both 0 and 101 fail. The test is made on 64 bits before narrowing to int, so a huge number
// cannot wrap round into the range.
int boundedQuery(const httplib::Request& request, const char* name, int fallback, int low,
                 int high) {
    if (!request.has_param(name)) {
        return fallback;
    }
    const std::int64_t value = wholeNumber(request.get_param_value(name), name);
    if (value < low || value > high) {
        throw RequestError(400, "bad-request",
                           std::string(name) + " must be " + std::to_string(low) + " to " +
                               std::to_string(high));
    }
    return static_cast<int>(value);
}

// Milliseconds go out as seconds, so 83456 becomes 83.456. "verified" is a constant because
// submitScore records a run only after its verification succeeded.
json entryJson(const BoardEntry& e) {
    return json{{"rank", e.rank},
                {"playerId", e.playerId},
                {"displayName", e.displayName},
                {"score", e.score},
                {"level", e.level},
                {"gameSeconds", static_cast<double>(e.gameMillis) / 1000.0},
                {"verified", true}};
}

json boardName(bool daily, std::uint64_t seed) {
    return daily ? json{{"board", "daily"}, {"seed", seed}} : json{{"board", "alltime"}};
}

bool isLowerHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace

// Who a request was proved to come from. The key is held as raw bytes, and its nonces are recorded
// under it.
struct LeaderboardServer::Identity {
    std::int64_t playerId = 0; // 0 while registering
    std::string publicKey;
};

// The settings are copied, but the store, the verifiers and the clock are kept by reference and
// must outlive this object.
LeaderboardServer::LeaderboardServer(const ServerSettings& settings, const Settings& gameSettings,
                                     ScoreStore& store, VerifierPool& verifiers, const Clock& clock)
    : settings_(settings), store_(store), verifiers_(verifiers), clock_(clock) {
    const GameServiceIds& ids = gameSettings.gameServices;
    achievementIds_ = {ids.achievementHighScore50, ids.achievementHighScore100,
                       ids.achievementCollect50Coins, ids.achievementCollect100Coins};
    if (settings_.tls()) {
        http_ = std::make_unique<httplib::SSLServer>(settings_.tlsCertificate.c_str(),
                                                     settings_.tlsPrivateKey.c_str());
    } else {
        http_ = std::make_unique<httplib::Server>();
    }
    // submitScore holds its HTTP thread while a verifier works, so the default has at least two
    // threads per worker to leave some for other requests: 2 workers give 8 threads, 6 give 12.
    const unsigned threads =
        settings_.httpThreads != 0 ? settings_.httpThreads : std::max(8u, 2 * verifiers_.workers());
    // httplib takes ownership of the pool returned here. The count is captured by value because
    // the lambda runs later, when listening starts.
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http_->set_payload_max_length(settings_.limits.maxBodyBytes);
    // httplib calls this for failure statuses, also when a handler or the exception handler has
    // already written its JSON. The body test keeps those replies, so only bare failures, such as
    // a path that matches no route, are filled in here.
    http_->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) {
            return;
        }
        switch (response.status) {
        case 413:
            replyError(response, 413, "too-large", "the request is over the size limit");
            break;
        case 404:
            replyError(response, 404, "not-found", "no such endpoint");
            break;
        default:
            replyError(response, response.status, "error", "the request failed");
        }
    });
    // RequestError is itself a std::exception, so it has to be caught before the general case or
    // its status and code would be lost in a 500. For the last two cases the client gets a fixed
    // text and not the exception's own message.
    http_->set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const RequestError& e) {
                if (e.status == 429) {
                    response.set_header("Retry-After", "60");
                }
                replyError(response, e.status, e.code, e.what());
            } catch (const DatabaseError&) {
                replyError(response, 503, "database", "the database is not answering");
            } catch (const std::exception&) {
                replyError(response, 500, "internal", "the server failed");
            }
        });
    routes();
}

// Defined here because destroying http_ needs the complete httplib::Server type, which the header
// only declares.
LeaderboardServer::~LeaderboardServer() = default;

bool LeaderboardServer::valid() const {
    return http_->is_valid();
}

int LeaderboardServer::bind() {
    if (settings_.port == 0) {
        return http_->bind_to_any_port(settings_.host);
    }
    return http_->bind_to_port(settings_.host, settings_.port) ? settings_.port : -1;
}

bool LeaderboardServer::serve() {
    // Set before stopAsked_ is tested, while stop() sets stopAsked_ before it reads serving_.
    // These atomics are sequentially consistent, so at least one side sees the other and a stop
    // cannot be lost between the two lines.
    serving_ = true;
    if (stopAsked_) {
        served_ = true;
        return true; // stopped before it started
    }
    const bool ok = http_->listen_after_bind();
    // Also set after a failed listen: is_running() may then never have been true, and a waiting
    // stop() would spin for ever.
    served_ = true;
    return ok;
}

void LeaderboardServer::stop() {
    // httplib's stop does nothing until its accept loop runs, and the loop would then serve
    // for ever: a stop that comes before waits for the loop (it starts at once, or serve()
    // returns having failed, or sees this stop first and does not start).
    stopAsked_ = true;
    // If serve() has not been called, this falls through, and a later serve() finds stopAsked_ set
    // and returns at once. The flag is never cleared, so a stopped server cannot be started again.
    while (serving_ && !served_ && !http_->is_running()) {
        std::this_thread::yield();
    }
    http_->stop();
}

void LeaderboardServer::routes() {
    using httplib::Request;
    using httplib::Response;
    http_->Get("/v1/health", [this](const Request&, Response& response) {
        if (store_.healthy()) {
            reply(response, 200, json{{"status", "ok"}});
        } else {
            replyError(response, 503, "database", "the database is not answering");
        }
    });
    http_->Post("/v1/players", [this](const Request& q, Response& r) { registerPlayer(q, r); });
    http_->Post("/v1/scores", [this](const Request& q, Response& r) { submitScore(q, r); });
    http_->Post("/v1/achievements",
                [this](const Request& q, Response& r) { reportAchievement(q, r); });
    // Any number of 18 digits fits in a signed 64-bit id. A longer one matches no route and ends
    // as a 404, so wholeNumber never overflows on a path.
    http_->Get(R"(/v1/players/(\d{1,18})/achievements)",
               [this](const Request& q, Response& r) { readAchievements(q, r); });
    http_->Get("/v1/leaderboards/alltime",
               [this](const Request& q, Response& r) { readTop(q, r, false); });
    http_->Get(R"(/v1/leaderboards/daily/(\d{1,20}))",
               [this](const Request& q, Response& r) { readTop(q, r, true); });
    http_->Get(R"(/v1/leaderboards/alltime/players/(\d{1,18}))",
               [this](const Request& q, Response& r) { readStanding(q, r, false); });
    http_->Get(R"(/v1/leaderboards/daily/(\d{1,20})/players/(\d{1,18}))",
               [this](const Request& q, Response& r) { readStanding(q, r, true); });
}

// Counts per clock minute, not over a sliding window: seconds 120 to 179 all belong to minute 2,
// and second 180 asks for the count of minute 3. A count equal to perMinute still passes.
void LeaderboardServer::limitRate(const std::string& bucket, int perMinute) {
    if (store_.countRequest(bucket, clock_.nowSeconds() / 60) > perMinute) {
        throw RequestError(429, "rate-limited", "too many requests; try again in a minute");
    }
}

// The address limit and the header checks come first because they need neither a key nor signature
// work. Then the key is found, the signature checked, the nonce spent and the player's limit
// counted. It returns only when all of that has passed. registeringKey is null except during
// registration, when the key is taken from the body instead of the store.
LeaderboardServer::Identity LeaderboardServer::authenticate(const httplib::Request& request,
                                                            const std::string* registeringKey) {
    limitRate("address:" + request.remote_addr, settings_.limits.writesPerMinutePerAddress);
    const auto refuse = [](const std::string& code, const std::string& message) {
        return RequestError(401, code, message);
    };
    const std::string timestamp = request.get_header_value(std::string(protocol::timestampHeader));
    const std::string nonce = request.get_header_value(std::string(protocol::nonceHeader));
    const std::string signature = request.get_header_value(std::string(protocol::signatureHeader));
    if (timestamp.empty() || nonce.empty() || signature.empty()) {
        throw refuse("unsigned", "a writing request carries a timestamp, a nonce and a signature");
    }
    if (nonce.size() != protocol::nonceHexDigits || !isLowerHex(nonce)) {
        throw refuse("bad-nonce", "the nonce is 32 lowercase hex digits");
    }
    std::int64_t sentAt = 0;
    // wholeNumber throws a 400; it is replaced so that an unreadable header gets a 401 like the
    // other refusals in this method.
    try {
        sentAt = wholeNumber(timestamp, "the timestamp");
    } catch (const RequestError&) {
        throw refuse("bad-timestamp", "the timestamp is whole seconds since 1970");
    }
    const std::int64_t now = clock_.nowSeconds();
    const std::int64_t skew = settings_.limits.clockSkewSeconds;
    // Both ends are allowed: at time 10000 with a skew of 300, timestamps 9700 to 10300 pass.
    // sentAt is only compared, never used in arithmetic, so an extreme value cannot overflow.
    if (sentAt < now - skew || sentAt > now + skew) {
        throw refuse("stale-request", "the request's timestamp is too far from the server's time");
    }

    Identity identity;
    if (registeringKey) {
        identity.publicKey = *registeringKey;
    } else {
        const std::string player = request.get_header_value(std::string(protocol::playerHeader));
        std::int64_t id = 0;
        try {
            id = wholeNumber(player, "the player");
        } catch (const RequestError&) {
            throw refuse("unknown-player", "the request names no registered player");
        }
        const auto key = store_.publicKeyOf(id);
        if (!key) {
            throw refuse("unknown-player", "the request names no registered player");
        }
        identity.playerId = id;
        identity.publicKey = *key;
    }
    protocol::PublicKey key{};
    // key has a fixed size and the copy does not check it, so publicKey must be exactly 32 bytes.
    // parseRegistration produces keys of that length.
    std::copy(identity.publicKey.begin(), identity.publicKey.end(), key.begin());
    // The timestamp goes in as the header's text, not as the parsed number: "0100" and "100" are
    // the same time but different messages.
    const std::string message =
        protocol::signedMessage(request.method, request.path, timestamp, nonce, request.body);
    if (!protocol::verifySignature(key, message, signature)) {
        throw refuse("bad-signature", "the signature does not match the request");
    }
    // Spent only after the signature passes, so a badly signed request cannot use up a nonce of
    // the key's owner. The cutoff follows from the clock check: with a skew of 300, a request
    // received at 10000 and stamped 10300 would pass that check until 10600, so its nonce matters
    // for 2 * skew seconds.
    if (!store_.useNonce(identity.publicKey, nonce, now, now - 2 * skew)) {
        throw refuse("replayed-request", "this request was already received");
    }
    // A registering sender has no id yet and is limited by address alone. Counting after the
    // signature keeps a request that merely names a player from using up that player's allowance.
    if (identity.playerId != 0) {
        limitRate("player:" + std::to_string(identity.playerId),
                  settings_.limits.writesPerMinutePerPlayer);
    }
    return identity;
}

void LeaderboardServer::registerPlayer(const httplib::Request& request,
                                       httplib::Response& response) {
    // Parsed before authentication because the body carries the key that the signature is checked
    // with.
    const Registration registration = parseRegistration(request.body);
    authenticate(request, &registration.publicKey); // proves the key is the sender's
    const std::int64_t id = store_.registerPlayer(registration.publicKey, registration.displayName);
    reply(response, 200, json{{"playerId", id}, {"displayName", registration.displayName}});
}

void LeaderboardServer::submitScore(const httplib::Request& request, httplib::Response& response) {
    const Submission submission = parseSubmission(request.body);
    const Identity identity = authenticate(request, nullptr);
    const std::span<const std::uint8_t> bytes(
        reinterpret_cast<const std::uint8_t*>(submission.replay.data()), submission.replay.size());

    // Decoded here, before a verifier is taken up, to answer a bad file with its own code and to
    // get the frame times and the version. The verifier is still given the raw bytes.
    replay::Replay recorded;
    try {
        recorded = replay::decodeReplay(bytes);
    } catch (const replay::ReplayVersionError& e) {
        throw RequestError(422, "simulation-version", e.what());
    } catch (const replay::ReplayError& e) {
        throw RequestError(422, "bad-replay", e.what());
    }
    std::uint64_t micros = 0;
    // Summed in 64 bits, since 32 bits of microseconds run out after about 71 minutes. A limit of
    // 3600 seconds is 3600000000 here, and a replay of exactly that length passes.
    for (std::uint32_t frame : recorded.frameMicros) {
        micros += frame;
    }
    if (micros > static_cast<std::uint64_t>(settings_.limits.maxReplayGameSeconds) * 1'000'000) {
        throw RequestError(422, "too-long",
                           "the replay is longer than " +
                               std::to_string(settings_.limits.maxReplayGameSeconds) +
                               " seconds of play");
    }
    auto pending = verifiers_.trySubmit({bytes.begin(), bytes.end()});
    if (!pending) {
        // The header survives the throw because the exception handler writes to this same
        // response, and it sets its own Retry-After only for a 429.
        response.set_header("Retry-After", "5");
        throw RequestError(503, "busy", "every verifier is busy; try again shortly");
    }
    const Verification outcome = pending->get();
    if (!outcome.verified) {
        throw RequestError(422, "not-verified", outcome.reason);
    }
    if (!outcome.found.finished) {
        throw RequestError(422, "unfinished", "the replay's run has not ended in a game over");
    }
    // The results stored are those the verifier found. The claimed score is passed along beside
    // them and echoed in the reply, but it is not compared with them here.
    VerifiedRun run;
    run.seed = outcome.seed;
    run.simulationVersion = recorded.simulationVersion;
    run.score = outcome.found.score;
    run.level = outcome.found.level;
    run.coins = outcome.found.coins;
    run.gameMillis = outcome.found.gameMillis;
    const RecordedScore recordedScore =
        store_.recordScore(identity.playerId, submission.replay, run, submission.claimedScore);
    // Read after recordScore so that this run can count towards the rank. Only the rank is used,
    // so no neighbours are asked for; a missing standing is reported as rank 0.
    const auto standing = store_.standing(Board::allTime(), identity.playerId, 0, true);
    json body{{"scoreId", recordedScore.scoreId},
              {"verified", true},
              {"score", run.score},
              {"level", run.level},
              {"coins", run.coins},
              {"gameSeconds", static_cast<double>(run.gameMillis) / 1000.0},
              {"seed", run.seed},
              {"newBest", recordedScore.newBestAllTime},
              {"rank", standing ? standing->entry.rank : 0}};
    if (submission.claimedScore) {
        body["claimedScore"] = *submission.claimedScore;
    }
    reply(response, 201, body);
}

void LeaderboardServer::reportAchievement(const httplib::Request& request,
                                          httplib::Response& response) {
    const AchievementReport report = parseAchievementReport(request.body);
    const Identity identity = authenticate(request, nullptr);
    // Only the identifiers from the game settings are accepted, so a client cannot have arbitrary
    // text stored as an achievement.
    if (std::find(achievementIds_.begin(), achievementIds_.end(), report.achievement) ==
        achievementIds_.end()) {
        throw RequestError(404, "unknown-achievement", "no achievement has that identifier");
    }
    // The status is 200 whatever unlock returns, so a client may repeat a report without getting
    // an error.
    const bool fresh = store_.unlock(identity.playerId, report.achievement);
    reply(response, 200, json{{"achievement", report.achievement}, {"newlyUnlocked", fresh}});
}

void LeaderboardServer::readAchievements(const httplib::Request& request,
                                         httplib::Response& response) {
    const std::int64_t player = wholeNumber(request.matches[1].str(), "the player");
    // Tells an unknown player, who gets a 404, from a known one without achievements, who gets a
    // 200.
    if (!store_.displayNameOf(player)) {
        throw RequestError(404, "unknown-player", "no player has that id");
    }
    reply(response, 200, json{{"playerId", player}, {"achievements", store_.achievements(player)}});
}

void LeaderboardServer::readTop(const httplib::Request& request, httplib::Response& response,
                                bool daily) {
    const std::uint64_t seed = daily ? seedNumber(request.matches[1].str()) : 0;
    const Board board = daily ? Board::ofSeed(seed) : Board::allTime();
    const int count = boundedQuery(request, "top", 10, 1, settings_.limits.maxTop);
    json entries = json::array();
    for (const BoardEntry& e : store_.top(board, count)) {
        entries.push_back(entryJson(e));
    }
    json body = boardName(daily, seed);
    body["entries"] = std::move(entries);
    body["players"] = store_.playersOn(board);
    reply(response, 200, body);
}

void LeaderboardServer::readStanding(const httplib::Request& request, httplib::Response& response,
                                     bool daily) {
    const std::uint64_t seed = daily ? seedNumber(request.matches[1].str()) : 0;
    // The daily route captures the seed first, which moves the player to group 2; in the all-time
    // route it is group 1.
    const std::int64_t player = wholeNumber(request.matches[daily ? 2 : 1].str(), "the player");
    const Board board = daily ? Board::ofSeed(seed) : Board::allTime();
    const int neighbours =
        boundedQuery(request, "neighbours", 2, 0, settings_.limits.maxNeighbours);
    const auto standing = store_.standing(board, player, neighbours);
    if (!standing) {
        throw RequestError(404, "no-score", "that player has no verified score on this board");
    }
    json above = json::array();
    json below = json::array();
    for (const BoardEntry& e : standing->above) {
        above.push_back(entryJson(e));
    }
    for (const BoardEntry& e : standing->below) {
        below.push_back(entryJson(e));
    }
    json body = boardName(daily, seed);
    body["player"] = entryJson(standing->entry);
    body["rank"] = standing->entry.rank;
    body["above"] = std::move(above);
    body["below"] = std::move(below);
    reply(response, 200, body);
}

} // namespace zelk::server
