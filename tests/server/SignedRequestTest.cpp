// Writing requests are accepted only signed by the player's key, fresh, once, within the
// size limits and the rate limits; every refusal comes with a JSON error body.

#include "server/ServerFixture.h"

namespace zelk::testing {
namespace {

// Sends well-signed, mis-signed, late and repeated requests to a real server and checks the status
// and the error code in the JSON reply. Each test starts the server first, then registers players
// to get their keys and ids. signedPost makes a signature for each request, while signRequest with
// send lets a test keep one signature and reuse it or pair it with another body. Time comes from
// the fixture's clock, so tests move it by hand instead of waiting.
class SignedRequests : public testing::ServerFixture {};

TEST_F(SignedRequests, BadSignaturesStaleAndReplayedRequestsAreRefused) {
    startServer();
    const auto ada = registerPlayer("Ada");
    const auto eve = registerPlayer("Eve");
    const std::string body = R"({"achievement": "CgkI2YCOC1zSfSguEX"})";
    const std::string path = "/v1/achievements";

    // Signed by another player's key, or over another body, or not at all.
    EXPECT_EQ(signedPost(path, body, eve.keys.secretKey, ada.id).body["error"], "bad-signature");
    const auto forBody =
        protocol::signRequest(ada.keys.secretKey, "POST", path, body, clock.nowSeconds());
    giveStoredRun(ada, 150, 150); // every achievement earned
    const auto tampered = send(path, R"({"achievement": "CgkIUrQwrQ9wwMOFYf"})", forBody, ada.id);
    EXPECT_EQ(tampered.status, 401);
    EXPECT_EQ(tampered.body["error"], "bad-signature");
    EXPECT_EQ(testing::replyOf(client->Post(path, body, "application/json")).body["error"],
              "unsigned");
    EXPECT_EQ(signedPost(path, body, ada.keys.secretKey, 123456).body["error"], "unknown-player");

    // The first copy goes through; the same request again is a replay.
    const auto once = send(path, body, forBody, ada.id);
    EXPECT_EQ(once.status, 200) << once.body.dump();
    const auto again = send(path, body, forBody, ada.id);
    EXPECT_EQ(again.status, 401);
    EXPECT_EQ(again.body["error"], "replayed-request");

    // Signed six minutes ago, or six minutes ahead of the server's clock.
    for (const std::int64_t offset : {-360, 360}) {
        const auto off = protocol::signRequest(ada.keys.secretKey, "POST", path, body,
                                               clock.nowSeconds() + offset);
        const auto stale = send(path, body, off, ada.id);
        EXPECT_EQ(stale.status, 401) << offset;
        EXPECT_EQ(stale.body["error"], "stale-request") << offset;
    }
    // Five minutes is within the allowed skew.
    const auto near =
        protocol::signRequest(ada.keys.secretKey, "POST", path, body, clock.nowSeconds() - 300);
    EXPECT_EQ(send(path, body, near, ada.id).status, 200);
}

TEST_F(SignedRequests, OversizedBodiesAndTooManyRequestsAreRefused) {
    auto settings = defaultSettings();
    settings.limits.writesPerMinutePerPlayer = 3;
    startServer(settings);
    const auto ada = registerPlayer("Ada");
    giveStoredRun(ada, 150, 150);

    const std::string huge(settings.limits.maxBodyBytes + 1, 'a');
    const auto tooBig = signedPost("/v1/scores", huge, ada.keys.secretKey, ada.id);
    EXPECT_EQ(tooBig.status, 413) << tooBig.body.dump();
    EXPECT_EQ(tooBig.body["error"], "too-large");

    const std::string body = R"({"achievement": "CgkI2YCOC1zSfSguEX"})";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(signedPost("/v1/achievements", body, ada.keys.secretKey, ada.id).status, 200);
    }
    const auto limited = signedPost("/v1/achievements", body, ada.keys.secretKey, ada.id);
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.body["error"], "rate-limited");
    clock.now += 60; // the next minute
    EXPECT_EQ(signedPost("/v1/achievements", body, ada.keys.secretKey, ada.id).status, 200);
}

TEST_F(SignedRequests, RegistrationChecksTheNameAndProvesTheKey) {
    startServer();
    const auto keys = protocol::makeKeyPair();
    // In turn: empty, too short, too long, a space at the start, at the end and doubled, a control
    // character, punctuation, and letters outside ASCII. "Ada" and "Ada L." below are accepted, so
    // three letters, a single inner space and a full stop are fine.
    for (const char* name : {"", "ab", "a name far too long to show", " Ada", "Ada ", "A  da",
                             "Ada\n", "Ada;DROP", "\xc3\xa9t\xc3\xa9"}) {
        // The player id is 0 because there is none yet; the reply to this request is what assigns
        // it.
        const auto refused =
            signedPost("/v1/players", registrationBody(name, keys), keys.secretKey, 0);
        EXPECT_EQ(refused.status, 400) << name;
        EXPECT_EQ(refused.body["error"], "bad-display-name") << name;
    }
    // Signed by a key other than the one registered.
    const auto other = protocol::makeKeyPair();
    // The body carries one key and the signature comes from another, so the sender has not shown
    // that it holds the key it registers.
    EXPECT_EQ(signedPost("/v1/players", registrationBody("Ada", keys), other.secretKey, 0).status,
              401);

    const auto first = signedPost("/v1/players", registrationBody("Ada", keys), keys.secretKey, 0);
    ASSERT_EQ(first.status, 200);
    // The same key under a new name is a rename and not a second player: the id must stay the one
    // from the first reply.
    const auto renamed =
        signedPost("/v1/players", registrationBody("Ada L.", keys), keys.secretKey, 0);
    ASSERT_EQ(renamed.status, 200);
    EXPECT_EQ(renamed.body["playerId"], first.body["playerId"]);
}

TEST_F(SignedRequests, AchievementsAreReportedAndRead) {
    startServer();
    const auto ada = registerPlayer("Ada");
    const std::string id = "CgkI8oGf7nIW8tsLHy"; // a coin achievement of the game's settings
    const std::string report = nlohmann::json{{"achievement", id}}.dump();
    // A player with no runs earns nothing, whatever the client says.
    const auto unearned = signedPost("/v1/achievements", report, ada.keys.secretKey, ada.id);
    EXPECT_EQ(unearned.status, 403) << unearned.body.dump();
    EXPECT_EQ(unearned.body["error"], "not-earned");
    EXPECT_EQ(get("/v1/players/" + std::to_string(ada.id) + "/achievements").body["achievements"],
              nlohmann::json::array());
    giveStoredRun(ada, 10, 30);
    giveStoredRun(ada, 20, 30); // 60 coins over two runs
    const auto reported = signedPost("/v1/achievements", report, ada.keys.secretKey, ada.id);
    ASSERT_EQ(reported.status, 200) << reported.body.dump();
    EXPECT_TRUE(reported.body["newlyUnlocked"].get<bool>());
    const auto unknown = signedPost("/v1/achievements", R"({"achievement": "nonsense"})",
                                    ada.keys.secretKey, ada.id);
    EXPECT_EQ(unknown.status, 404);
    const auto read = get("/v1/players/" + std::to_string(ada.id) + "/achievements");
    ASSERT_EQ(read.status, 200);
    EXPECT_EQ(read.body["achievements"], nlohmann::json::array({id}));
    EXPECT_EQ(get("/v1/players/999/achievements").status, 404);
}

TEST_F(SignedRequests, HealthFollowsTheDatabase) {
    startServer();
    EXPECT_EQ(get("/v1/health").status, 200);
    // Only the database goes away. The server must stay up and answer with 503 and a JSON body
    // instead of dropping the connection.
    postgres.stop();
    const auto down = get("/v1/health");
    EXPECT_EQ(down.status, 503);
    EXPECT_EQ(down.body["error"], "database");
}

} // namespace
} // namespace zelk::testing
