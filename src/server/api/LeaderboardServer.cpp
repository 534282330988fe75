/*
 * Answers the game's HTTP requests for scores, boards, achievements and replays. The constructor
 * builds a table of routes, and handle() runs the one that fits path and method; an endpoint
 * refuses by throwing, which handle() turns into a JSON error. Writing endpoints parse the body
 * first, then call authenticate(), which checks the signature and spends the nonce; the reading
 * ones need no signature. A submitted replay is re-simulated by the verifier pool, and the score
 * recorded is the one found there, not the one claimed. Runs, nonces and request counts live in
 * the store, so handler threads share no changing state here.
 */
#include "server/api/LeaderboardServer.h"

#include "protocol/SignedRequest.h"
#include "replay/ReplayFormat.h"
#include "replay/Versions.h"
#include "server/api/DailyWindow.h"
#include "server/api/Requests.h"
#include "server/store/ScoreStore.h"
#include "server/verify/VerifierPool.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <charconv>
#include <nlohmann/json.hpp>

namespace zelk::server {

namespace {

using nlohmann::json;

void reply(HttpResponse& response, int status, const json& body) {
    response.status = status;
    // dump() throws on text that is not valid UTF-8; from an endpoint that ends in handle()'s 500,
    // which replaces the status set above.
    response.body = body.dump();
    response.contentType = "application/json";
}

void replyError(HttpResponse& response, int status, const std::string& code,
                const std::string& message) {
    reply(response, status, json{{"error", code}, {"message", message}});
}

// Takes the whole text or nothing: "12a", " 12", "+12" and a number too large for 64 bits are
// refused with 400, while "-12" passes, so callers check the range themselves.
std::int64_t wholeNumber(std::string_view text, const char* what) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        throw RequestError(400, "bad-request", std::string(what) + " must be a whole number");
    }
    return value;
}

// Seeds use all 64 bits, which wholeNumber()'s signed type cannot hold. The daily routes let
// through any 20 digits, so 99999999999999999999 gets as far as this and is refused as an
// overflow.
std::uint64_t seedNumber(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        throw RequestError(400, "bad-request", "a seed is a whole number of 0 to 2^64-1");
    }
    return value;
}

int boundedQuery(const HttpRequest& request, const char* name, int fallback, int low, int high) {
    if (!request.hasParam(name)) {
        return fallback;
    }
    const std::int64_t value = wholeNumber(request.param(name), name);
    // Out of range is refused, not clamped: top=0 answers 400. Checking before the cast below also
    // means the value is known to fit an int.
    if (value < low || value > high) {
        throw RequestError(400, "bad-request",
                           std::string(name) + " must be " + std::to_string(low) + " to " +
                               std::to_string(high));
    }
    return static_cast<int>(value);
}

json entryJson(const BoardEntry& e) {
    return json{{"rank", e.rank},
                {"playerId", e.playerId},
                {"displayName", e.displayName},
                {"score", e.score},
                {"level", e.level},
                {"gameSeconds", static_cast<double>(e.gameMillis) / 1000.0},
                {"verified", true},
                {"replayId", e.scoreId}, // GET /v1/replays/ID: the run behind the entry
                {"simulationVersion", e.simulationVersion},
                // verified by an older simulation: it stands, but is not comparable at a glance
                {"olderVersion", e.simulationVersion != replay::simulationVersion}};
}

// The all-time callers pass seed 0, which is left out of the answer.
json boardName(bool daily, std::uint64_t seed) {
    return daily ? json{{"board", "daily"}, {"seed", seed}} : json{{"board", "alltime"}};
}

bool isLowerHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The same address whatever its spelling ("::ffff:10.0.0.1" is 10.0.0.1); empty if not one.
std::string canonicalAddress(std::string_view text) {
    // In a list such as "a, b" the second entry starts with a space, which make_address() would
    // not accept.
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    boost::system::error_code ec;
    auto address = boost::asio::ip::make_address(std::string(text), ec);
    if (ec) {
        return {};
    }
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        address = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
    }
    // Printing the parsed address gives one spelling, so the callers can compare addresses as
    // plain strings.
    return address.to_string();
}

HttpSettings httpSettingsOf(const ServerSettings& settings, unsigned handlerThreads) {
    HttpSettings http;
    http.host = settings.host;
    http.port = settings.port;
    http.tlsCertificate = settings.tlsCertificate;
    http.tlsPrivateKey = settings.tlsPrivateKey;
    http.listenBacklog = settings.listenBacklog;
    http.maxConnections = settings.maxConnections;
    http.handlerThreads = handlerThreads;
    // With 8 handler threads, 512 requests may wait.
    http.maxWaitingRequests = 64 * handlerThreads; // a burst waits; a flood is told 503
    http.maxBodyBytes = settings.limits.maxBodyBytes;
    http.headerDeadline = std::chrono::seconds(settings.limits.headerSeconds);
    http.bodyDeadline = std::chrono::seconds(settings.limits.bodySeconds);
    http.idleDeadline = std::chrono::seconds(settings.limits.idleSeconds);
    http.drainDeadline = std::chrono::seconds(settings.drainSeconds);
    return http;
}

} // namespace

// What authenticate() learns about the sender. The endpoints take the player from here, not from
// the request's own words.
struct LeaderboardServer::Identity {
    std::int64_t playerId = 0; // 0 while registering
    std::string publicKey;
};

// The settings are copied, but the store, the verifiers and the clock are held by reference and
// must outlive the server.
LeaderboardServer::LeaderboardServer(const ServerSettings& settings, const Settings& gameSettings,
                                     ScoreStore& store, VerifierPool& verifiers, const Clock& clock,
                                     std::ostream* accessLog)
    : settings_(settings), store_(store), verifiers_(verifiers), clock_(clock) {
    const GameServiceIds& ids = gameSettings.gameServices;
    // The order matters: earnedAchievements() picks from this list by position, 0 to 3.
    achievementIds_ = {ids.achievementHighScore50, ids.achievementHighScore100,
                       ids.achievementCollect50Coins, ids.achievementCollect100Coins};
    // clientAddress() looks canonical addresses up in this list, so its entries must have the same
    // spelling.
    for (std::string& proxy : settings_.trustedProxies) {
        proxy = canonicalAddress(proxy);
    }
    // regex_match() must match the whole path, so a route cannot catch a longer path that starts
    // the same way. Ids are held to 18 digits, which fit a signed 64-bit number, so wholeNumber()
    // does not fail on them.
    routes_ = {
        {"GET", std::regex("/v1/health"), &LeaderboardServer::health},
        {"POST", std::regex("/v1/players"), &LeaderboardServer::registerPlayer},
        {"POST", std::regex("/v1/scores"), &LeaderboardServer::submitScore},
        {"POST", std::regex("/v1/achievements"), &LeaderboardServer::reportAchievement},
        {"GET", std::regex(R"(/v1/players/(\d{1,18})/achievements)"),
         &LeaderboardServer::readAchievements},
        {"GET", std::regex("/v1/leaderboards/alltime"), &LeaderboardServer::readAllTimeTop},
        {"GET", std::regex(R"(/v1/leaderboards/daily/(\d{1,20}))"),
         &LeaderboardServer::readDailyTop},
        {"GET", std::regex(R"(/v1/leaderboards/alltime/players/(\d{1,18}))"),
         &LeaderboardServer::readAllTimeStanding},
        {"GET", std::regex(R"(/v1/leaderboards/daily/(\d{1,20})/players/(\d{1,18}))"),
         &LeaderboardServer::readDailyStanding},
        {"GET", std::regex(R"(/v1/replays/(\d{1,18}))"), &LeaderboardServer::readReplay},
        {"GET", std::regex(R"(/v1/replays/(\d{1,18})/player)"),
         &LeaderboardServer::readReplayPlayer},
    };
    // A setting of 0 means to choose here: 3 workers give 8 threads, 6 give 12. submitScore()
    // blocks its thread while a worker re-simulates, so there are more threads than workers.
    const unsigned threads =
        settings_.httpThreads != 0 ? settings_.httpThreads : std::max(8u, 2 * verifiers_.workers());
    HttpSettings http = httpSettingsOf(settings_, threads);
    // Both callbacks keep `this`, which stays valid because the server can be neither copied nor
    // moved.
    http.pageHeaders = [this](const std::string& origin, HttpResponse& response) {
        allowPage(origin, response);
    };
    http_ = std::make_unique<HttpServer>(
        http, [this](HttpRequest& request, HttpResponse& response) { handle(request, response); },
        accessLog);
}

LeaderboardServer::~LeaderboardServer() = default;

bool LeaderboardServer::valid() const {
    return http_->valid();
}

int LeaderboardServer::bind() {
    std::string error;
    return http_->bind(error);
}

bool LeaderboardServer::serve() {
    return http_->serve();
}

void LeaderboardServer::stop() {
    http_->stop();
}

void LeaderboardServer::handle(HttpRequest& request, HttpResponse& response) {
    try {
        // Set once some route has the path, whatever its method, so that a preflight is answered
        // for real endpoints and not for made-up paths. Other methods on a known path still end in
        // the 404.
        bool known = false;
        for (const Route& route : routes_) {
            std::smatch match;
            if (std::regex_match(request.path, match, route.path)) {
                known = true;
                if (route.method != request.method) {
                    continue;
                }
                // Element 0 is the whole path; the endpoints read the captured parts from 1 on.
                request.matches.assign(match.begin(), match.end());
                // Done before the endpoint runs, so that if it throws, the error answer carries
                // the headers too and the page can read it.
                allowPage(request.header("origin"), response);
                (this->*route.endpoint)(request, response);
                return;
            }
        }
        if (known && request.method == "OPTIONS") {
            answerPreflight(request, response);
            return;
        }
        replyError(response, 404, "not-found", "no such endpoint");
    } catch (const RequestError& e) {
        // limitRate() counts by whole minutes, so a wait of 60 seconds is enough to reach a fresh
        // count.
        if (e.status == 429) {
            response.setHeader("Retry-After", "60");
        }
        replyError(response, e.status, e.code, e.what());
    } catch (const DatabaseError&) {
        // The exception's own text is not sent, here or in the 500 below; the client gets a fixed
        // message.
        replyError(response, 503, "database", "the database is not answering");
    } catch (const std::exception&) {
        replyError(response, 500, "internal", "the server failed");
    }
}

// Example: proxies P1 and P2 are trusted, the peer is P1 and the header reads "X, C, P2". P2 is
// trusted, so the walk goes on; C is not, so C is the client. X is not read, since the client
// could have written it itself.
std::string LeaderboardServer::clientAddress(const HttpRequest& request) const {
    const std::string peer = canonicalAddress(request.peerAddress);
    const auto trusted = [&](const std::string& address) {
        return std::find(settings_.trustedProxies.begin(), settings_.trustedProxies.end(),
                         address) != settings_.trustedProxies.end();
    };
    // Anyone can send the header, so from a peer that is not one of our proxies it counts for
    // nothing.
    if (!trusted(peer)) {
        return peer;
    }
    // Each proxy appends the address it heard from: read from the right, past our own proxies.
    const std::string header = request.header("x-forwarded-for");
    std::string_view forwarded = header;
    // Stands if the header is missing or its last entry is not an address: the request then counts
    // as the proxy's own.
    std::string client = peer;
    while (!forwarded.empty()) {
        const std::size_t comma = forwarded.rfind(',');
        const std::string_view part =
            comma == std::string_view::npos ? forwarded : forwarded.substr(comma + 1);
        const std::string address = canonicalAddress(part);
        if (address.empty()) {
            break; // not an address: trust nothing further left
        }
        // Kept even for a trusted address, so if the whole list is trusted the leftmost one is the
        // answer.
        client = address;
        if (!trusted(address)) {
            break;
        }
        forwarded =
            comma == std::string_view::npos ? std::string_view() : forwarded.substr(0, comma);
    }
    return client;
}

void LeaderboardServer::health(HttpRequest&, HttpResponse& response) {
    if (store_.healthy()) {
        reply(response, 200, json{{"status", "ok"}});
    } else {
        replyError(response, 503, "database", "the database is not answering");
    }
}

// The route table holds member pointers of a single signature, so these four wrappers supply the
// `daily` flag that the shared readers need.
void LeaderboardServer::readAllTimeTop(HttpRequest& q, HttpResponse& r) {
    readTop(q, r, false);
}
void LeaderboardServer::readDailyTop(HttpRequest& q, HttpResponse& r) {
    readTop(q, r, true);
}
void LeaderboardServer::readAllTimeStanding(HttpRequest& q, HttpResponse& r) {
    readStanding(q, r, false);
}
void LeaderboardServer::readDailyStanding(HttpRequest& q, HttpResponse& r) {
    readStanding(q, r, true);
}

// Counts per bucket and calendar minute: second 119 falls in minute 1, second 120 in minute 2.
// With a limit of 30, a count of 30 passes and 31 is refused with 429.
void LeaderboardServer::limitRate(const std::string& bucket, int perMinute) {
    if (store_.countRequest(bucket, clock_.nowSeconds() / 60) > perMinute) {
        throw RequestError(429, "rate-limited", "too many requests; try again in a minute");
    }
}

// Checks run from cheap to costly: the address's rate, the headers' form, the timestamp, the key,
// the signature, the nonce. Each failure throws, so a returned Identity has passed them all.
// `registeringKey` is null except for a player who has no stored key yet.
LeaderboardServer::Identity LeaderboardServer::authenticate(const HttpRequest& request,
                                                            HttpResponse& response,
                                                            const std::string* registeringKey) {
    // Counted before any check, so refused requests use up the address's allowance as well.
    limitRate("address:" + clientAddress(request), settings_.limits.writesPerMinutePerAddress);
    const auto refuse = [](const std::string& code, const std::string& message) {
        return RequestError(401, code, message);
    };
    const std::string timestamp = request.header(protocol::timestampHeader);
    const std::string nonce = request.header(protocol::nonceHeader);
    const std::string signature = request.header(protocol::signatureHeader);
    if (timestamp.empty() || nonce.empty() || signature.empty()) {
        throw refuse("unsigned", "a writing request carries a timestamp, a nonce and a signature");
    }
    if (nonce.size() != protocol::nonceHexDigits || !isLowerHex(nonce)) {
        throw refuse("bad-nonce", "the nonce is 32 lowercase hex digits");
    }
    std::int64_t sentAt = 0;
    // wholeNumber() refuses with 400; here a malformed value is a failed authentication, so it
    // becomes 401 with its own code. The player id below is treated the same way.
    try {
        sentAt = wholeNumber(timestamp, "the timestamp");
    } catch (const RequestError&) {
        throw refuse("bad-timestamp", "the timestamp is whole seconds since 1970");
    }
    const std::int64_t now = clock_.nowSeconds();
    const std::int64_t skew = settings_.limits.clockSkewSeconds;
    // Both ends are allowed: with a skew of 300 and now at 1000, timestamps from 700 to 1300 pass.
    if (sentAt < now - skew || sentAt > now + skew) {
        throw refuse("stale-request", "the request's timestamp is too far from the server's time");
    }

    Identity identity;
    // A new player signs with the key in the body, as the store does not know it yet; playerId
    // then stays 0.
    if (registeringKey) {
        identity.publicKey = *registeringKey;
    } else {
        const std::string player = request.header(protocol::playerHeader);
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
    // The count comes from the source, so this relies on the key being no longer than a PublicKey.
    std::copy(identity.publicKey.begin(), identity.publicKey.end(), key.begin());
    // Method, path and body are all signed, so a signature cannot be moved to another endpoint or
    // payload. The timestamp goes in as the text received, not as the parsed number, to match what
    // the client signed.
    const std::string message =
        protocol::signedMessage(request.method, request.path, timestamp, nonce, request.body);
    if (!protocol::verifySignature(key, message, signature)) {
        throw refuse("bad-signature", "the signature does not match the request");
    }
    // Comes after the signature check, so a forged request cannot spend a player's nonce. With a
    // skew of 300, a request stamped 1300 and received at 1000 would still pass the time check at
    // 1600, hence the cutoff two skews back.
    if (!store_.useNonce(identity.publicKey, nonce, now, now - 2 * skew)) {
        throw refuse("replayed-request", "this request was already received");
    }
    // Set once signature and nonce have passed, so a request that merely names a player is not put
    // down to them.
    response.playerId = identity.playerId;
    if (identity.playerId != 0) {
        // A second limit, per player, for one who writes from several addresses. Counting after
        // the proof keeps others from using up the player's allowance.
        limitRate("player:" + std::to_string(identity.playerId),
                  settings_.limits.writesPerMinutePerPlayer);
    }
    return identity;
}

void LeaderboardServer::registerPlayer(HttpRequest& request, HttpResponse& response) {
    // Parsed before authenticating because the key to check the signature with is in the body.
    const Registration registration = parseRegistration(request.body);
    authenticate(request, response, &registration.publicKey); // proves the key is the sender's
    std::int64_t id = 0;
    try {
        id = store_.registerPlayer(registration.publicKey, registration.displayName);
    } catch (const NameTaken& e) {
        throw RequestError(409, "name-taken", e.what());
    }
    reply(response, 200, json{{"playerId", id}, {"displayName", registration.displayName}});
}

// The order goes from cheap refusals to costly ones: decode, marks and length, then re-simulation,
// then comparison with stored runs. Nothing reaches a board before recordScore(); until then a
// refused run is at most flagged.
void LeaderboardServer::submitScore(HttpRequest& request, HttpResponse& response) {
    const Submission submission = parseSubmission(request.body);
    const Identity identity = authenticate(request, response, nullptr);
    const std::span<const std::uint8_t> bytes(
        reinterpret_cast<const std::uint8_t*>(submission.replay.data()), submission.replay.size());

    replay::Replay recorded;
    try {
        recorded = replay::decodeReplay(bytes);
    } catch (const replay::ReplayVersionError& e) {
        // A code of its own lets the client tell a replay of another simulation version from a
        // damaged one.
        throw RequestError(422, "simulation-version", e.what());
    } catch (const replay::ReplayError& e) {
        throw RequestError(422, "bad-replay", e.what());
    }
    if (recorded.builtInPlayer) {
        // The game marks the runs its own player pressed in; kept for the operators like a copy.
        const std::string why = "the replay is marked as played by the game's built-in player";
        // The 0 stands where a copy's flag names the run it was copied from; here there is none.
        store_.flagRun(identity.playerId, recorded.seed, "built-in player: " + why, 0,
                       submission.replay);
        throw RequestError(422, "built-in-player", why);
    }
    if (!recorded.claimed.finished) {
        // Nothing a board could take, whatever the re-simulation would find.
        throw RequestError(422, "unfinished", "the replay's run has not ended in a game over");
    }
    // Summed in 64 bits, as a 32-bit count of microseconds would wrap after about 71 minutes of
    // play.
    std::uint64_t micros = 0;
    for (std::uint32_t frame : recorded.frameMicros) {
        micros += frame;
    }
    // The cast comes before the product: a limit of 3600 seconds is 3,600,000,000 microseconds,
    // too many for a 32-bit int. A replay of exactly the limit passes.
    if (micros > static_cast<std::uint64_t>(settings_.limits.maxReplayGameSeconds) * 1'000'000) {
        throw RequestError(422, "too-long",
                           "the replay is longer than " +
                               std::to_string(settings_.limits.maxReplayGameSeconds) +
                               " seconds of play");
    }
    auto pending = verifiers_.trySubmit({bytes.begin(), bytes.end()});
    if (!pending) {
        // The pool took no job, so the handler thread is given back at once instead of waiting for
        // a free worker.
        response.setHeader("Retry-After", "5");
        throw RequestError(503, "busy", "every verifier is busy; try again shortly");
    }
    // A worker's re-simulation is bounded by the replay's own length; this deadline keeps a
    // request from waiting on a backlog for ever.
    if (pending->wait_for(std::chrono::seconds(settings_.limits.verifySeconds)) !=
        std::future_status::ready) {
        // Nothing of the run has been stored yet, so the client can submit the same replay again,
        // signed with a new nonce because this one is spent.
        response.setHeader("Retry-After", "30");
        throw RequestError(503, "busy", "the replay's verification did not finish in time");
    }
    // get() also rethrows what the worker threw, which then reaches handle().
    const CheckedRun outcome = pending->get();
    if (!outcome.verified) {
        throw RequestError(422, "not-verified", outcome.reason);
    }
    // Filled from the re-simulation alone; neither the replay's claimed result nor the client's
    // claimed score enters it.
    VerifiedRun run;
    run.seed = outcome.seed;
    run.simulationVersion = outcome.simulationVersion;
    run.score = outcome.found.score;
    run.level = outcome.found.level;
    run.coins = outcome.found.coins;
    run.gameMillis = outcome.found.gameMillis;
    const RunInputs inputs{outcome.inputDigest, outcome.pressMillis};
    // Shared by the answers for a repeated run and a new one. The standing is looked up when this
    // is called, so after recordScore() it can take in the new run. `rank` is the player's place
    // on the all-time board, not this run's, and 0 if they have none.
    const auto result = [&](std::int64_t scoreId, bool newBest, bool stored) {
        const auto standing = store_.standing(Board::allTime(), identity.playerId, 0, true);
        json body{{"scoreId", scoreId},
                  {"verified", true},
                  {"stored", stored},
                  {"score", run.score},
                  {"level", run.level},
                  {"coins", run.coins},
                  {"gameSeconds", static_cast<double>(run.gameMillis) / 1000.0},
                  {"seed", run.seed},
                  {"newBest", newBest},
                  {"rank", standing ? standing->entry.rank : 0}};
        if (submission.claimedScore) {
            body["claimedScore"] = *submission.claimedScore;
        }
        return body;
    };
    // A replay sent again (a retry, a client that did not hear the answer) changes nothing.
    if (const auto own = store_.ownRunWith(identity.playerId, inputs.digest)) {
        // Answers 200 with the earlier run's id and "stored": false, where a new run gets 201.
        // Standing before the checks below, it also spares a retry from being judged again.
        reply(response, 200, result(*own, false, false));
        return;
    }
    if (const auto copy = store_.copiedRun(identity.playerId, run.seed, inputs)) {
        const std::string why =
            copy->exact
                ? "the same inputs as stored run " + std::to_string(copy->scoreId) +
                      " of another player"
                : "nearly every press within " + std::to_string(copyToleranceMillis) +
                      " ms of stored run " + std::to_string(copy->scoreId) + " of another player";
        // Flagged before the throw ends the request, so the refused replay is kept along with the
        // id of the run it resembles.
        store_.flagRun(identity.playerId, run.seed,
                       copy->exact ? "copy: " + why : "near copy: " + why, copy->scoreId,
                       submission.replay);
        throw RequestError(422, "copied-run", "the run has " + why);
    }
    // Catches what the mark tested above cannot: a run whose replay does not say it was the
    // built-in player's, judged by how many presses match.
    if (madeByBuiltInPlayer(outcome)) {
        const std::string why = std::to_string(outcome.builtInPlayerLike) + " of its " +
                                std::to_string(outcome.presses) + " presses are within " +
                                std::to_string(builtInPlayerFrames) +
                                " frames of those the game's built-in player makes on its track";
        store_.flagRun(identity.playerId, run.seed, "built-in player: " + why, 0,
                       submission.replay);
        throw RequestError(422, "built-in-player", "made by the built-in player: " + why);
    }
    // The earlier test read the replay's claim; this one reads what the re-simulation found.
    // Coming last, it lets a copied or built-in run be flagged even if unfinished.
    if (!outcome.found.finished) {
        throw RequestError(422, "unfinished", "the replay's run has not ended in a game over");
    }
    // Judged by the time after verification, not the time of sending. Which day it is does not
    // matter here, since a daily board is known by its seed.
    const bool daily = currentDailyDay(run.seed, clock_.nowSeconds()).has_value();
    const RecordedScore recordedScore = store_.recordScore(
        identity.playerId, submission.replay, run, submission.claimedScore, inputs, daily);
    // Must follow recordScore(), because the progress it reads comes from the stored runs.
    grantEarnedAchievements(identity.playerId);
    json body = result(recordedScore.scoreId, recordedScore.newBestAllTime, true);
    if (daily) {
        body["dailyBoard"] = true;
    }
    reply(response, 201, body);
}

// Thresholds add up rather than replace each other: a best score of 70 and 120 coins in all earn
// entries 0, 2 and 3 of achievementIds_.
std::vector<std::string> LeaderboardServer::earnedAchievements(std::int64_t playerId) {
    // The game's rules for them: a run's score; coins, here the coins of all verified runs
    // (what a player owns is at most what they collected, less what they spent).
    const Progress p = store_.progress(playerId);
    std::vector<std::string> earned;
    const auto earn = [&](bool when, std::size_t which) {
        if (when) {
            earned.push_back(achievementIds_[which]);
        }
    };
    earn(p.bestScore >= 50, 0);
    earn(p.bestScore >= 100, 1);
    earn(p.coinsCollected >= 50, 2);
    earn(p.coinsCollected >= 100, 3);
    return earned;
}

// Runs after each newly stored score and unlocks again what the player already has, so it relies
// on unlock() accepting repeats.
void LeaderboardServer::grantEarnedAchievements(std::int64_t playerId) {
    for (const std::string& id : earnedAchievements(playerId)) {
        store_.unlock(playerId, id);
    }
}

void LeaderboardServer::reportAchievement(HttpRequest& request, HttpResponse& response) {
    const AchievementReport report = parseAchievementReport(request.body);
    const Identity identity = authenticate(request, response, nullptr);
    // Tested before what the player has earned, so a mistyped identifier gets 404 and a real but
    // unearned one 403.
    if (std::find(achievementIds_.begin(), achievementIds_.end(), report.achievement) ==
        achievementIds_.end()) {
        throw RequestError(404, "unknown-achievement", "no achievement has that identifier");
    }
    // Granted from the verified runs that earn it, never on the client's word.
    const auto earned = earnedAchievements(identity.playerId);
    if (std::find(earned.begin(), earned.end(), report.achievement) == earned.end()) {
        throw RequestError(403, "not-earned",
                           "no verified run of this player earns that achievement");
    }
    // False when the player already had it, as after a submitScore() that granted it; the answer
    // is 200 either way.
    const bool fresh = store_.unlock(identity.playerId, report.achievement);
    reply(response, 200, json{{"achievement", report.achievement}, {"newlyUnlocked", fresh}});
}

void LeaderboardServer::readAchievements(HttpRequest& request, HttpResponse& response) {
    const std::int64_t player = wholeNumber(request.matches[1], "the player");
    // Tells an unknown player, who gets 404, from a known one without achievements.
    if (!store_.displayNameOf(player)) {
        throw RequestError(404, "unknown-player", "no player has that id");
    }
    reply(response, 200, json{{"playerId", player}, {"achievements", store_.achievements(player)}});
}

void LeaderboardServer::readTop(const HttpRequest& request, HttpResponse& response, bool daily) {
    // The all-time route captures nothing, so matches[1] may be read for a daily board only.
    const std::uint64_t seed = daily ? seedNumber(request.matches[1]) : 0;
    const Board board = daily ? Board::ofSeed(seed) : Board::allTime();
    const int count = boundedQuery(request, "top", 10, 1, settings_.limits.maxTop);
    // Starts as an array so that an empty board answers [] and not null.
    json entries = json::array();
    for (const BoardEntry& e : store_.top(board, count)) {
        entries.push_back(entryJson(e));
    }
    json body = boardName(daily, seed);
    body["entries"] = std::move(entries);
    // Counts the players on the board, not the entries sent, so it can be larger than `top`.
    body["players"] = store_.playersOn(board);
    reply(response, 200, body);
}

// With "*" in the list even a request without an origin is allowed; otherwise the origin must
// equal an entry exactly, scheme and port included.
bool LeaderboardServer::pageAllowed(const std::string& origin) const {
    const auto& allowed = settings_.pageOrigins;
    return std::find(allowed.begin(), allowed.end(), "*") != allowed.end() ||
           (!origin.empty() && std::find(allowed.begin(), allowed.end(), origin) != allowed.end());
}

void LeaderboardServer::allowPage(const std::string& origin, HttpResponse& response) const {
    const auto& allowed = settings_.pageOrigins;
    // With no pages configured the answers do not vary by origin, so not even Vary is needed.
    if (allowed.empty()) {
        return;
    }
    // The page reads a replay's tag, and how long a busy server asks it to wait.
    response.setHeader("Access-Control-Expose-Headers", "ETag, Retry-After");
    if (std::find(allowed.begin(), allowed.end(), "*") != allowed.end()) {
        response.setHeader("Access-Control-Allow-Origin", "*");
        return;
    }
    // The answer depends on the asking page: a cache must keep one per origin (a replay is
    // cached for ever, and one kept without the header would be refused to the page).
    response.setHeader("Vary", "Origin");
    if (pageAllowed(origin)) {
        // The header takes one origin or "*", not a list, so the asking one is sent back. For a
        // refused origin it is left out, but Vary above is still set.
        response.setHeader("Access-Control-Allow-Origin", origin);
    }
}

void LeaderboardServer::answerPreflight(const HttpRequest& request, HttpResponse& response) const {
    // 204 means no body, so there is no content type to give either.
    response.status = 204;
    response.contentType.clear();
    if (settings_.pageOrigins.empty()) {
        return;
    }
    response.setHeader("Vary", "Origin");
    if (!pageAllowed(request.header("origin"))) {
        return; // no CORS headers: the browser sends nothing more
    }
    const bool any = std::find(settings_.pageOrigins.begin(), settings_.pageOrigins.end(), "*") !=
                     settings_.pageOrigins.end();
    response.setHeader("Access-Control-Allow-Origin", any ? "*" : request.header("origin"));
    // These are the methods in routes_; a route with another one must be added here too, or
    // browsers will hold back its requests.
    response.setHeader("Access-Control-Allow-Methods", "GET, POST");
    // What a signed request carries (protocol/SignedRequest.h), its JSON body's type, and the
    // tag of a replay the page keeps (a download of the same run answers 304).
    response.setHeader("Access-Control-Allow-Headers",
                       "Content-Type, If-None-Match, " + std::string(protocol::playerHeader) +
                           ", " + std::string(protocol::timestampHeader) + ", " +
                           std::string(protocol::nonceHeader) + ", " +
                           std::string(protocol::signatureHeader));
    // Lets a browser reuse the answer for ten minutes instead of asking before each signed POST.
    response.setHeader("Access-Control-Max-Age", "600");
}

// Both replay endpoints count in this bucket, apart from the one for writes. A database failure is
// let pass, but the 429 of a spent allowance still goes up to handle().
void LeaderboardServer::limitReplayReads(const HttpRequest& request) {
    try {
        limitRate("replays:" + clientAddress(request),
                  settings_.limits.replayReadsPerMinutePerAddress);
    } catch (const DatabaseError&) {
        // The counts are on the primary; while it is down a replica still serves the runs.
    }
}

void LeaderboardServer::readReplayPlayer(HttpRequest& request, HttpResponse& response) {
    limitReplayReads(request);
    const std::int64_t id = wholeNumber(request.matches[1], "the replay");
    const auto owner = store_.ownerOf(id);
    if (!owner) {
        throw RequestError(404, "no-replay", "no shown run has that id");
    }
    // What a board entry shows of the run, no more.
    reply(response, 200,
          json{{"replayId", id},
               {"playerId", owner->playerId},
               {"displayName", owner->displayName},
               {"score", owner->score}});
}

void LeaderboardServer::readReplay(HttpRequest& request, HttpResponse& response) {
    limitReplayReads(request);
    const std::int64_t id = wholeNumber(request.matches[1], "the replay");
    const auto stored = store_.replayOf(id);
    if (!stored) {
        throw RequestError(404, "no-replay", "no shown run has that id");
    }
    // A stored run never changes: its bytes can be kept for ever, and checked by their digest.
    const std::string etag = "\"" + stored->digest + "\"";
    response.setHeader("ETag", etag);
    // Set after the lookup, so a 404 is not marked to be kept for a year. The 304 below carries
    // both headers too.
    response.setHeader("Cache-Control", "public, max-age=31536000, immutable");
    const std::string asked = request.header("if-none-match");
    // Searching the raw header also finds the tag in its weak form, W/"...", which a cache on the
    // way may have made of it.
    if (asked == "*" || asked.find(etag) != std::string::npos) { // a list may name several
        response.status = 304;
        response.body.clear();
        return;
    }
    response.status = 200;
    response.contentType = "application/octet-stream";
    response.body = stored->replay;
}

void LeaderboardServer::readStanding(const HttpRequest& request, HttpResponse& response,
                                     bool daily) {
    const std::uint64_t seed = daily ? seedNumber(request.matches[1]) : 0;
    // The daily route captures the seed first, which moves the player to the second place.
    const std::int64_t player = wholeNumber(request.matches[daily ? 2 : 1], "the player");
    const Board board = daily ? Board::ofSeed(seed) : Board::allTime();
    // 0 is allowed and asks for the player's own entry with no one around it.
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
    // The same rank as in "player", repeated at the top level where submitScore()'s answer has it
    // too.
    body["rank"] = standing->entry.rank;
    body["above"] = std::move(above);
    body["below"] = std::move(below);
    reply(response, 200, body);
}

} // namespace zelk::server
