// The page's online client (it never waits: its transport answers through callbacks) over a
// scripted server: a busy server is asked again twice, each time signed anew; a server that
// forgot the player is registered with again; the best run goes once, never the built-in
// player's; a board's run is found by rank or by the player's standing, its replay read with
// the kept copy's tag and no further than a replay can be. The whole path against the real server
// and browser is tests/web/online-test.mjs.

#include "online/AsyncOnlineServices.h"

#include "engine/MainThreadQueue.h"
#include "replay/ReplayFormat.h"
#include "replay/Versions.h"
#include "support/TempDir.h"

#include <deque>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace zelk {
namespace {

struct MemoryStore : EncryptedPreferenceStore {
    void Initialise(std::string_view, std::string_view) override {}
    bool HasKey(std::string_view key) override { return values.count(std::string(key)) != 0; }
    std::int32_t GetInt(std::string_view key) override { return values[std::string(key)]; }
    void SetInt(std::string_view key, std::int32_t value) override {
        values[std::string(key)] = value;
    }
    std::map<std::string, std::int32_t> values;
};

std::string header(const protocol::OutgoingRequest& request, std::string_view name) {
    for (const auto& [key, value] : request.headers) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

// A server played by the test: registrations get `playerIds` in turn, score reports the
// answers of `scoreAnswers` in turn; boards are empty.
struct ScriptedServer : online::HttpTransport {
    void send(const protocol::OutgoingRequest& request, Answered answered, std::size_t) override {
        waiting.emplace_back(request, std::move(answered));
    }
    void after(double seconds, std::function<void()> then) override {
        pauses.push_back(seconds);
        timers.push_back(std::move(then));
    }

    online::HttpAnswer answerTo(const protocol::OutgoingRequest& request) {
        const std::string path = request.path.substr(0, request.path.find('?'));
        if (const auto found = reads_.find(path); found != reads_.end()) {
            return found->second;
        }
        if (request.path == protocol::playersPath) {
            const std::int64_t id = playerIds.size() > 1 ? playerIds.front() : playerIds.back();
            if (playerIds.size() > 1) {
                playerIds.pop_front();
            }
            publicKey = nlohmann::json::parse(request.body)["publicKey"];
            return {200, nlohmann::json{{"playerId", id}}.dump(), {}};
        }
        if (request.path == protocol::scoresPath) {
            scoreReports.push_back(request);
            if (scoreAnswers.empty()) {
                ADD_FAILURE() << "a score report the test did not expect";
                return {500, R"({"error":"internal"})", {}};
            }
            online::HttpAnswer answer = scoreAnswers.front();
            scoreAnswers.pop_front();
            return answer;
        }
        if (request.path.find("/players/") != std::string::npos) {
            return {404, R"({"error":"not-on-board"})", {}};
        }
        return {200, R"({"entries":[],"players":0})", {}};
    }

    // Answers every request and runs every timer until nothing is left.
    void run(engine::MainThreadQueue& mainThread) {
        while (!waiting.empty() || !timers.empty()) {
            while (!waiting.empty()) {
                auto [request, answered] = std::move(waiting.front());
                waiting.pop_front();
                answered(answerTo(request));
            }
            if (!timers.empty()) {
                auto then = std::move(timers.front());
                timers.pop_front();
                then();
            }
        }
        mainThread.drain();
    }

    // Answers to the GETs of these paths (no query), in place of the empty boards.
    std::map<std::string, online::HttpAnswer> reads_;
    struct Read {
        protocol::OutgoingRequest request;
        std::size_t maxBody;
    };
    std::vector<Read> reads;
    std::deque<std::int64_t> playerIds{1};
    std::deque<online::HttpAnswer> scoreAnswers;
    std::vector<protocol::OutgoingRequest> scoreReports;
    std::vector<double> pauses;
    std::string publicKey;
    std::deque<std::pair<protocol::OutgoingRequest, Answered>> waiting;
    std::deque<std::function<void()>> timers;
};

const online::HttpAnswer stored{201, R"({"scoreId":7,"score":3,"stored":true,"rank":1})", {}};
const online::HttpAnswer busy{503, R"({"error":"busy","message":"every verifier is busy"})", {}};

class AsyncOnline : public ::testing::Test {
protected:
    void keepBest(bool builtInPlayer) {
        replay::Replay run;
        run.simulationVersion = replay::simulationVersion;
        run.seed = 5;
        run.claimed.finished = true;
        run.claimed.score = 3;
        run.builtInPlayer = builtInPlayer;
        testing::writeBytes(folder / "best.replay", replay::encodeReplay(run));
    }
    std::unique_ptr<online::AsyncOnlineServices> client() {
        online::OnlineOptions options;
        options.serverUrl = "http://127.0.0.1:1";
        options.displayName = "Drifter";
        options.bestReplay = folder / "best.replay";
        options.nowSeconds = [] { return std::int64_t{1'800'000'000}; };
        return std::make_unique<online::AsyncOnlineServices>(mainThread, store, server,
                                                             std::move(options));
    }
    // Signs in, reports the kept best run; what the report's completion said.
    std::optional<bool> signInAndReport(online::AsyncOnlineServices& online) {
        std::optional<bool> signedIn, reported;
        online.authenticateSilently([&](bool ok) { signedIn = ok; });
        server.run(mainThread);
        EXPECT_EQ(signedIn, true);
        online.reportScore(3, "board", [&](bool ok) { reported = ok; });
        server.run(mainThread);
        return reported;
    }

    testing::TempDir folder;
    MemoryStore store;
    engine::MainThreadQueue mainThread;
    ScriptedServer server;
};

TEST_F(AsyncOnline, ABusyServerIsAskedTwiceMoreEachTimeSignedAnew) {
    struct Case {
        std::vector<online::HttpAnswer> answers;
        bool reported;
    };
    const online::HttpAnswer refused{422, R"({"error":"not-verified","message":"no"})", {}};
    for (const Case& c :
         {Case{{stored}, true}, Case{{busy, stored}, true}, Case{{busy, busy, stored}, true},
          Case{{busy, busy, busy}, false}, Case{{refused}, false}}) {
        SCOPED_TRACE(c.answers.size());
        server = ScriptedServer();
        server.scoreAnswers.assign(c.answers.begin(), c.answers.end());
        store.values.clear();
        keepBest(false);
        const auto online = client();
        EXPECT_EQ(signInAndReport(*online), c.reported);

        ASSERT_EQ(server.scoreReports.size(), c.answers.size());
        std::vector<double> wanted;
        for (std::size_t i = 1; i < c.answers.size(); ++i) {
            wanted.push_back(0.3 * static_cast<double>(i));
        }
        EXPECT_EQ(server.pauses, wanted);
        const auto key = protocol::publicKeyFromBase64(server.publicKey);
        ASSERT_TRUE(key);
        std::set<std::string> nonces;
        for (const auto& report : server.scoreReports) {
            EXPECT_EQ(header(report, protocol::playerHeader), "1");
            nonces.insert(header(report, protocol::nonceHeader));
            const std::string message = protocol::signedMessage(
                "POST", report.path, header(report, protocol::timestampHeader),
                header(report, protocol::nonceHeader), report.body);
            EXPECT_TRUE(protocol::verifySignature(*key, message,
                                                  header(report, protocol::signatureHeader)));
        }
        EXPECT_EQ(nonces.size(), server.scoreReports.size()) << "a nonce is used once";
        EXPECT_EQ(online->errors().empty(), c.reported);
        if (c.reported) {
            ASSERT_TRUE(online->sharedRun());
            EXPECT_EQ(online->sharedRun()->replayId, 7);
            EXPECT_EQ(online->sharedRun()->score, 3);
        } else {
            EXPECT_FALSE(online->sharedRun());
        }
    }
}

TEST_F(AsyncOnline, AServerThatForgotThePlayerIsRegisteredWithAgain) {
    keepBest(false);
    server.playerIds = {1, 5}; // at the sign-in, and once the server was restored
    server.scoreAnswers = {{401, R"({"error":"unknown-player","message":"who?"})", {}}, stored};
    const auto online = client();
    EXPECT_EQ(signInAndReport(*online), true);
    ASSERT_EQ(server.scoreReports.size(), 2u);
    EXPECT_EQ(header(server.scoreReports[0], protocol::playerHeader), "1");
    EXPECT_EQ(header(server.scoreReports[1], protocol::playerHeader), "5");
    EXPECT_EQ(online->playerId(), 5);
}

TEST_F(AsyncOnline, TheBestRunGoesOnceAndTheBuiltInPlayersNever) {
    keepBest(false);
    server.scoreAnswers = {stored};
    {
        const auto online = client();
        EXPECT_EQ(signInAndReport(*online), true);
        std::optional<bool> again;
        online->reportScore(3, "board", [&](bool ok) { again = ok; });
        server.run(mainThread);
        EXPECT_EQ(again, true);
    }
    // A reload of the page: the same player, and the same run is not sent again.
    EXPECT_EQ(signInAndReport(*client()), true);
    EXPECT_EQ(server.scoreReports.size(), 1u);

    keepBest(true);
    const auto online = client();
    EXPECT_EQ(signInAndReport(*online), false);
    EXPECT_EQ(server.scoreReports.size(), 1u);
    EXPECT_TRUE(online->errors().empty()) << "no run to send is nothing wrong";
}

TEST_F(AsyncOnline, ABoardsRunIsFoundItsReplayReadBoundedAndAKeptCopyNotReadAgain) {
    const std::string entry =
        R"({"rank":1,"playerId":9,"displayName":"Ada","score":12,"verified":true,"replayId":77})";
    const std::string board = R"({"entries":[)" + entry + R"(],"players":1})";
    const auto noQuery = [](const std::string& path) { return path.substr(0, path.find('?')); };
    const std::string dayBoard = noQuery(protocol::boardPath(std::uint64_t{42}, 1));
    const std::string replayPath = protocol::replayPath(77);
    const std::vector<std::uint8_t> kept{1, 2, 3};
    struct Case {
        const char* what;
        BoardSpot spot;
        std::map<std::string, online::HttpAnswer> answers;
        std::vector<std::uint8_t> kept;
        bool found, keptIsCurrent, unreachable;
        BoardRunReply::Missing missing;
    };
    const online::HttpAnswer bytes{200, "\x01\x02\x03\x04", {}};
    const online::HttpAnswer noAnswer{0, {}, "the server sent more than the answer can hold"};
    const std::string standing = R"({"player":{"rank":2,"playerId":1,"displayName":"Drifter",)"
                                 R"("score":5,"verified":true,"replayId":3},"above":[)" +
                                 entry + "]}";
    const std::string first = R"({"player":{"rank":1,"playerId":1,"displayName":"Drifter",)"
                              R"("score":5,"verified":true,"replayId":3},"above":[]})";
    using M = BoardRunReply::Missing;
    const std::string standingPath = noQuery(protocol::standingPath(std::uint64_t{42}, 1));
    for (const Case& c : std::vector<Case>{
             {"the day's #1",
              {42, 1},
              {{dayBoard, {200, board, {}}}, {replayPath, bytes}},
              {},
              true,
              false,
              false,
              M::None},
             {"the kept copy is the run",
              {42, 1},
              {{dayBoard, {200, board, {}}}, {replayPath, {304, {}, {}}}},
              kept,
              true,
              true,
              false,
              M::None},
             {"no rank 1", {42, 1}, {}, {}, false, false, false, M::NoSuchRank},
             {"a replay too long",
              {42, 1},
              {{dayBoard, {200, board, {}}}, {replayPath, noAnswer}},
              kept,
              false,
              false,
              true,
              M::None},
             {"the server out of reach",
              {42, 1},
              {{dayBoard, {0, {}, "down"}}},
              kept,
              false,
              false,
              true,
              M::None},
             {"just above the player",
              {42, 0},
              {{standingPath, {200, standing, {}}}, {replayPath, bytes}},
              {},
              true,
              false,
              false,
              M::None},
             {"the player first",
              {42, 0},
              {{standingPath, {200, first, {}}}},
              {},
              false,
              false,
              false,
              M::PlayerFirst},
             {"no run of the player's",
              {42, 0},
              {{standingPath, {404, R"({"error":"not-on-board"})", {}}}},
              {},
              false,
              false,
              false,
              M::PlayerAbsent},
         }) {
        SCOPED_TRACE(c.what);
        server = ScriptedServer();
        server.reads_ = c.answers;
        store.values.clear();
        const auto online = client();
        online->authenticateSilently([](bool) {});
        server.run(mainThread);
        server.reads.clear();
        std::optional<BoardRunReply> reply;
        online->fetchBoardRun(c.spot, c.kept, [&](BoardRunReply r) { reply = std::move(r); });
        server.run(mainThread);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->found, c.found) << reply->error;
        EXPECT_EQ(reply->keptIsCurrent, c.keptIsCurrent);
        EXPECT_EQ(reply->unreachable, c.unreachable) << reply->error;
        EXPECT_EQ(reply->missing, c.missing) << reply->error;
        if (c.found) {
            EXPECT_EQ(reply->displayName, "Ada");
            EXPECT_EQ(reply->score, 12);
            const std::vector<std::uint8_t> downloaded{1, 2, 3, 4};
            EXPECT_EQ(reply->replay, c.keptIsCurrent ? std::vector<std::uint8_t>() : downloaded);
        }
        for (const auto& read : server.reads) {
            if (read.request.path == replayPath) {
                EXPECT_EQ(read.maxBody, protocol::maxReplayBytes);
                EXPECT_EQ(header(read.request, "If-None-Match"),
                          c.kept.empty() ? "" : protocol::replayTag(c.kept));
            }
        }
    }
}

} // namespace
} // namespace zelk
