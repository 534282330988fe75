#pragma once
// A real server for one test: its own PostgreSQL (PostgresInstance), migrated, and the
// leaderboard server on a free port of 127.0.0.1 serving from a thread, judged by a clock the
// test sets. Players sign their requests as the game's client does.

#include "protocol/SignedRequest.h"
#include "server/LatePlayer.h"
#include "server/PostgresInstance.h"
#include "server/RunVariants.h"
#include "server/api/LeaderboardServer.h"
#include "server/db/Database.h"
#include "server/db/Migrations.h"
#include "server/store/ScoreStore.h"
#include "server/verify/VerifierPool.h"
#include "sim/SettingsLoader.h"
#include "support/RunProcess.h"

#include <atomic>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

namespace zelk::testing {

class TestClock : public server::Clock {
public:
    std::int64_t nowSeconds() const override { return now.load(); }
    // Atomic because a test may set it while server threads read it.
    std::atomic<std::int64_t> now{1'800'000'000};
};

struct Reply {
    int status = 0;
    nlohmann::json body;
};

inline Reply replyOf(const httplib::Result& result) {
    // A request without a response becomes status -1 with the transport error as JSON, so a test
    // can print the cause from the body as with other replies.
    if (!result) {
        return {-1, nlohmann::json{{"transport", httplib::to_string(result.error())}}};
    }
    // With exceptions turned off, a body that is not JSON gives a discarded value, and the status
    // stays readable.
    return {result->status, nlohmann::json::parse(result->body, nullptr, false)};
}

class ServerFixture : public ::testing::Test {
protected:
    static server::ServerSettings defaultSettings() {
        server::ServerSettings settings;
        settings.host = "127.0.0.1";
        settings.port = 0;
        settings.workers = 2;
        settings.httpThreads = 8;
        return settings;
    }

    void startServer(server::ServerSettings settings = defaultSettings()) {
        settings.database = postgres.conninfo();
        settings_ = settings;
        const server::DatabaseTimeouts timeouts{
            std::chrono::milliseconds(2000),
            std::chrono::milliseconds(settings.limits.databaseMilliseconds),
            std::chrono::milliseconds(settings.limits.databaseMilliseconds)};
        database = std::make_unique<server::Database>(settings.database, 10, timeouts);
        {
            auto connection = database->borrow();
            server::migrate(*connection);
        }
        // Board reads through a pool of their own, as with a replica.
        reads = std::make_unique<server::Database>(
            settings.readDatabase.empty() ? settings.database : settings.readDatabase, 4, timeouts);
        store = std::make_unique<server::ScoreStore>(*database, *reads);
        const Settings game = SettingsLoader::load(ZELK_SOURCE_DIR "/config/zelk-drift.toml");
        verifiers = std::make_unique<server::VerifierPool>(game, settings.workers, 4);
        server_ =
            std::make_unique<server::LeaderboardServer>(settings, game, *store, *verifiers, clock);
        port = server_->bind();
        ASSERT_GT(port, 0);
        serving_ = std::thread([this] { server_->serve(); });
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
        client->set_read_timeout(60, 0);
    }

    void TearDown() override {
        // A test that never called startServer has no server and no thread to end. Otherwise stop
        // comes before join, because join waits for serve to return.
        if (server_) {
            server_->stop();
            serving_.join();
        }
    }

    Reply get(const std::string& path) { return replyOf(client->Get(path)); }

    // A POST signed by `key` (as `playerId`, unless 0) at the clock's time.
    Reply signedPost(const std::string& path, const std::string& body,
                     const protocol::SecretKey& key, std::int64_t playerId) {
        // Path and body are passed on unchanged and send also uses POST, so the signature covers
        // what the server receives.
        const protocol::Signature s =
            protocol::signRequest(key, "POST", path, body, clock.nowSeconds());
        return send(path, body, s, playerId);
    }

    // Takes the signature as given, so a caller can repeat one or pair it with another body, which
    // signedPost does not allow.
    Reply send(const std::string& path, const std::string& body, const protocol::Signature& s,
               std::int64_t playerId) {
        httplib::Headers headers = {{std::string(protocol::timestampHeader), s.timestamp},
                                    {std::string(protocol::nonceHeader), s.nonce},
                                    {std::string(protocol::signatureHeader), s.signature}};
        // Left out at 0, as in a registration, where the player has no id yet.
        if (playerId != 0) {
            headers.emplace(std::string(protocol::playerHeader), std::to_string(playerId));
        }
        return replyOf(client->Post(path, headers, body, "application/json"));
    }

    struct Player {
        protocol::KeyPair keys;
        std::int64_t id = 0;
    };

    // Signs with the new key whose public half the body carries. A bad status is recorded with
    // EXPECT, since ASSERT needs a function returning void, and a reply object without playerId
    // leaves the id at 0.
    Player registerPlayer(const std::string& name) {
        Player player{protocol::makeKeyPair(), 0};
        const Reply r = signedPost("/v1/players", registrationBody(name, player.keys),
                                   player.keys.secretKey, 0);
        EXPECT_EQ(r.status, 200) << r.body.dump();
        player.id = r.body.value("playerId", std::int64_t{0});
        return player;
    }

    static std::string registrationBody(const std::string& name, const protocol::KeyPair& keys) {
        return nlohmann::json{{"displayName", name},
                              {"publicKey", protocol::toBase64(keys.publicKey)}}
            .dump();
    }

    static std::string submissionBody(const std::vector<unsigned char>& replay,
                                      std::optional<std::int64_t> claimed = std::nullopt) {
        nlohmann::json body{{"replay", protocol::toBase64(replay)}};
        // Without a claim the field is absent, not null.
        if (claimed) {
            body["claimedScore"] = *claimed;
        }
        return body.dump();
    }

    // A verified run stored as a submission would store it, without re-simulating one: for tests
    // that need a player with some record.
    void giveStoredRun(const Player& player, int score, int coins, std::uint64_t seed = 77) {
        server::VerifiedRun run;
        run.seed = seed;
        run.simulationVersion = 1;
        run.score = score;
        run.coins = coins;
        store->recordScore(player.id, "stored", run, std::nullopt);
    }

    Reply submit(const Player& player, const std::vector<unsigned char>& replay,
                 std::optional<std::int64_t> claimed = std::nullopt) {
        return signedPost("/v1/scores", submissionBody(replay, claimed), player.keys.secretKey,
                          player.id);
    }

    // Members are destroyed in reverse order. Declared first, the database process stops last,
    // after the pools connected to it are gone; the clock likewise outlives the server that reads
    // it.
    PostgresInstance postgres;
    TestClock clock;
    std::unique_ptr<server::Database> database;
    std::unique_ptr<server::Database> reads;
    std::unique_ptr<server::ScoreStore> store;
    std::unique_ptr<server::VerifierPool> verifiers;
    std::unique_ptr<httplib::Client> client;
    int port = 0;

private:
    server::ServerSettings settings_;
    std::unique_ptr<server::LeaderboardServer> server_;
    std::thread serving_;
};

// A finished run of the real game, recorded headless: `script` is played with `seed` and its
// replay saved. Returns the replay's bytes and the run's final score.
struct RecordedRun {
    std::vector<unsigned char> replay;
    int score = 0;
    int level = 0;
};

inline RecordedRun recordRun(const std::string& script, std::uint64_t seed) {
    TempDir scratch;
    const auto file = scratch / "run.replay";
    // The commands are joined straight onto the script, so it must end in a newline: "seconds 30"
    // without one would become "seconds 30dump run".
    const auto ran =
        runScriptIn(scratch, script + "dump run\nreplay save " + file.string() + "\n", seed);
    EXPECT_EQ(ran.exitCode, 0) << ran.err;
    const auto lines = ran.jsonLines();
    RecordedRun run;
    if (lines.empty()) {
        ADD_FAILURE() << "the run printed nothing: " << ran.err;
        return run;
    }
    EXPECT_FALSE(lines[0]["alive"].get<bool>()) << "the script must end in a game over";
    run.score = lines[0]["score"].get<int>();
    run.level = lines[0]["level"].get<int>();
    // Read before returning, while the local scratch folder still exists.
    run.replay = readBytes(file);
    return run;
}

// A long run of seed `seed` as a person might play it (LatePlayer.h): the server takes it.
inline RecordedRun recordPersonsRun(std::uint64_t seed);

// No press at all: the cube runs off the first corner.
inline const std::string shortRun =
    "frames 60\nclick CloseTut\nframes 5\nclick BeginGame\nseconds 30\n";
// The built-in player drives for a while, then lets go: a longer run with a higher score, the
// built-in player's (marked as such). Its last press and release are timed,
// so they act in the fixed steps they were made in.
inline const std::string longerRun = "frames 60\nclick CloseTut\nframes 5\nclick BeginGame\n"
                                     "autoplay on\nseconds 40\nautoplay off\npress @3.5\n"
                                     "frames 3\nrelease @9\nseconds 30\n";

inline RecordedRun recordPersonsRun(std::uint64_t seed) {
    const LateRun late = playedLate(recordRun(shortRun, seed).replay);
    return {late.replay, late.result.score, late.result.level};
}

} // namespace zelk::testing
