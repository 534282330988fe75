// Scores that are honest, not only reproducible: a run has one owner (copies and near copies of
// another player's run are refused and flagged; re-sending one's own changes nothing), frames
// after the game over count for nothing, a daily board takes only a day that is current
// somewhere, names are unique, a forwarded address counts only from a trusted proxy, and
// operators can hide a player and re-verify stored runs.

#include "game/daily/DailyRun.h"
#include "replay/ReplayFormat.h"
#include "replay/RunResultOf.h"
#include "replay/Versions.h"
#include "server/ServerFixture.h"
#include "server/api/DailyWindow.h"
#include "sim/ReplayWorld.h"
#include "sim/SettingsLoader.h"

namespace zelk {
namespace {

using testing::recordRun;

class Honesty : public testing::ServerFixture {
protected:
    static std::vector<unsigned char> bytesOf(const replay::Replay& r) {
        const auto encoded = replay::encodeReplay(r);
        return {encoded.begin(), encoded.end()};
    }
    // `r` claiming what its last frame shows, as a forger who re-simulated it would claim.
    static replay::Replay claimingItsEnd(replay::Replay r) {
        const Settings game = SettingsLoader::load(ZELK_SOURCE_DIR "/config/zelk-drift.toml");
        ReplayWorld world(game, r);
        world.playToTheEnd();
        r.claimed = replay::runResultOf(world.world);
        return r;
    }
};

TEST_F(Honesty, ARunHasOneOwnerAndFramesAfterTheGameOverCountForNothing) {
    startServer();
    const auto run = testing::recordPersonsRun(4);
    const auto ada = registerPlayer("Ada");
    const auto bo = registerPlayer("Bob");

    const auto first = submit(ada, run.replay);
    ASSERT_EQ(first.status, 201) << first.body.dump();
    EXPECT_EQ(first.body["score"], run.score);

    // Ada sends it again: nothing new is stored.
    const auto again = submit(ada, run.replay);
    EXPECT_EQ(again.status, 200) << again.body.dump();
    EXPECT_EQ(again.body["scoreId"], first.body["scoreId"]);
    EXPECT_FALSE(again.body["stored"].get<bool>());

    // Bo sends her replay, then one with every press a frame or two later.
    const auto copied = submit(bo, run.replay);
    EXPECT_EQ(copied.status, 422) << copied.body.dump();
    EXPECT_EQ(copied.body["error"], "copied-run");
    replay::Replay near = replay::decodeReplay(run.replay);
    int nudge = 0;
    for (replay::ReplayEvent& e : near.events) {
        if (e.kind == replay::ReplayEvent::Press || e.kind == replay::ReplayEvent::Release) {
            e.frame += 1 + (nudge++ % 2);
        }
    }
    near.frameMicros.insert(near.frameMicros.end(), 600, 16'667); // so that it surely ends
    const auto nearCopy = submit(bo, bytesOf(claimingItsEnd(near)));
    EXPECT_EQ(nearCopy.status, 422) << nearCopy.body.dump();
    EXPECT_EQ(nearCopy.body["error"], "copied-run");
    const auto flagged = store->flaggedRuns(10);
    ASSERT_EQ(flagged.size(), 2u);
    EXPECT_EQ(flagged[0].playerId, bo.id);
    EXPECT_EQ(flagged[0].otherScoreId, first.body["scoreId"].get<std::int64_t>());

    // Frames played on after the game over, with the score they reach claimed.
    replay::Replay padded = replay::decodeReplay(run.replay);
    padded.frameMicros.insert(padded.frameMicros.end(), 600, 16'667);
    padded = claimingItsEnd(padded);
    const auto paddedOne = submit(registerPlayer("Cyd"), bytesOf(padded));
    ASSERT_EQ(paddedOne.status, 422) << "a padded copy is still a copy: " << paddedOne.body.dump();
    // Ada herself pads her run: the score is the one of the game over.
    const auto paddedOwn = submit(ada, bytesOf(padded));
    EXPECT_EQ(paddedOwn.body["score"], run.score) << paddedOwn.body.dump();

    const auto board = get("/v1/leaderboards/alltime");
    ASSERT_EQ(board.body["entries"].size(), 1u) << board.body.dump();
    EXPECT_EQ(board.body["entries"][0]["playerId"], ada.id);
    EXPECT_EQ(board.body["entries"][0]["simulationVersion"], replay::simulationVersion);
    EXPECT_FALSE(board.body["entries"][0]["olderVersion"].get<bool>());

    // The achievements come from the verified run, unasked.
    EXPECT_FALSE(get("/v1/players/" + std::to_string(ada.id) + "/achievements")
                     .body["achievements"]
                     .empty());
}

// The game marks a run its built-in player pressed in; the server refuses it, and one with the
// mark taken off as well (its presses are the ones the built-in player makes on that track),
// and keeps them for the operators. A person's run on the same track is taken.
TEST_F(Honesty, TheBuiltInPlayersRunsAreRefusedAndFlagged) {
    startServer();
    const auto bot = recordRun(testing::longerRun, 4);
    ASSERT_TRUE(replay::decodeReplay(bot.replay).builtInPlayer);
    const auto ada = registerPlayer("Ada");

    const auto marked = submit(ada, bot.replay);
    EXPECT_EQ(marked.status, 422) << marked.body.dump();
    EXPECT_EQ(marked.body["error"], "built-in-player");

    const auto unmarked = submit(ada, testing::unmarked(bot.replay));
    EXPECT_EQ(unmarked.status, 422) << unmarked.body.dump();
    EXPECT_EQ(unmarked.body["error"], "built-in-player");
    EXPECT_NE(unmarked.body["message"].get<std::string>().find("presses are within 2 frames"),
              std::string::npos)
        << unmarked.body.dump();

    // Presses added after the game over do not water it down.
    const auto padded =
        submit(ada, testing::variantAfterGameOver(testing::unmarked(bot.replay), 5));
    EXPECT_EQ(padded.status, 422) << padded.body.dump();
    EXPECT_EQ(padded.body["error"], "built-in-player");

    const auto flagged = store->flaggedRuns(10);
    ASSERT_EQ(flagged.size(), 3u);
    for (const auto& f : flagged) {
        EXPECT_EQ(f.playerId, ada.id);
        EXPECT_NE(f.reason.find("built-in player"), std::string::npos) << f.reason;
    }
    EXPECT_TRUE(get("/v1/leaderboards/alltime").body["entries"].empty());

    // The same track played later than the built-in player would press: 3 to 6 frames, as a
    // person reacts, is taken; 2 frames at every press is still the built-in player's.
    const auto person = testing::recordPersonsRun(4);
    const auto taken = submit(ada, person.replay);
    EXPECT_EQ(taken.status, 201) << taken.body.dump();
    EXPECT_EQ(taken.body["score"], person.score);
    const auto start = recordRun(testing::shortRun, 5).replay; // another track: no copy
    const auto delayed = submit(registerPlayer("Bob"), testing::playedLate(start, 40, 2).replay);
    EXPECT_EQ(delayed.status, 422) << delayed.body.dump();
    EXPECT_EQ(delayed.body["error"], "built-in-player");
}

TEST(DailyWindow, ADaysSeedCountsOnlyWhileThatDayIsCurrentSomewhere) {
    const std::uint64_t seed = dailySeed(20270115);
    const std::int64_t midnight = 1'800'000'000 - 8 * 3600; // 2027-01-15T00:00:00Z
    struct Case {
        std::int64_t hoursFromMidnight;
        bool current;
    };
    const Case cases[] = {
        {-15, false},                    // not yet the 15th anywhere
        {-13, true},                     // the 15th has begun at UTC+14
        {12, true},   {35, true},        // still the 15th at UTC-12
        {37, false},  {-24 * 90, false}, // gone, or months ahead
    };
    for (const Case& c : cases) {
        EXPECT_EQ(server::currentDailyDay(seed, midnight + c.hoursFromMidnight * 3600).has_value(),
                  c.current)
            << c.hoursFromMidnight << " hours from its midnight";
    }
    EXPECT_FALSE(server::currentDailyDay(9, midnight).has_value()) << "seed 9 is no day's";
}

TEST_F(Honesty, ADailyBoardTakesOnlyItsDayAndNamesAreUnique) {
    startServer(); // the clock: 2027-01-15T08:00Z
    const auto today = recordRun("clock set 2027-01-15T10:00:00\nframes 2\nclick CloseTut\n"
                                 "frames 5\nclick ToggleDailyRun\nframes 30\nclick BeginGame\n"
                                 "seconds 20\n",
                                 9);
    const auto ahead = recordRun("clock set 2027-04-01T10:00:00\nframes 2\nclick CloseTut\n"
                                 "frames 5\nclick ToggleDailyRun\nframes 30\nclick BeginGame\n"
                                 "seconds 20\n",
                                 9);
    const auto ada = registerPlayer("Ada");
    const auto now = submit(ada, today.replay);
    ASSERT_EQ(now.status, 201) << now.body.dump();
    EXPECT_TRUE(now.body.value("dailyBoard", false));
    const auto early = submit(ada, ahead.replay);
    ASSERT_EQ(early.status, 201) << early.body.dump();
    EXPECT_FALSE(early.body.value("dailyBoard", false));
    EXPECT_EQ(
        get("/v1/leaderboards/daily/" + std::to_string(dailySeed(20270115))).body["entries"].size(),
        1u);
    EXPECT_TRUE(get("/v1/leaderboards/daily/" + std::to_string(dailySeed(20270401)))
                    .body["entries"]
                    .empty())
        << "a run months before its day is on its board";

    // "ADA" is Ada's name in another case: taken. Ada may change her own name's case.
    const auto keys = protocol::makeKeyPair();
    const auto taken = signedPost("/v1/players", registrationBody("ADA", keys), keys.secretKey, 0);
    EXPECT_EQ(taken.status, 409) << taken.body.dump();
    EXPECT_EQ(taken.body["error"], "name-taken");
    const auto renamed =
        signedPost("/v1/players", registrationBody("ADA", ada.keys), ada.keys.secretKey, 0);
    EXPECT_EQ(renamed.status, 200) << renamed.body.dump();
}

TEST_F(Honesty, AForwardedAddressCountsOnlyFromATrustedProxy) {
    int registered = 0;
    const auto registerFrom = [&](const std::string& forwardedFor) {
        const auto keys = protocol::makeKeyPair();
        const std::string body = registrationBody("Player " + std::to_string(++registered), keys);
        const auto s =
            protocol::signRequest(keys.secretKey, "POST", "/v1/players", body, clock.nowSeconds());
        httplib::Headers headers = {{std::string(protocol::timestampHeader), s.timestamp},
                                    {std::string(protocol::nonceHeader), s.nonce},
                                    {std::string(protocol::signatureHeader), s.signature},
                                    {"X-Forwarded-For", forwardedFor}};
        return testing::replyOf(client->Post("/v1/players", headers, body, "application/json"))
            .status;
    };
    auto settings = defaultSettings();
    settings.limits.writesPerMinutePerAddress = 2;
    settings.trustedProxies = {"127.0.0.1"};
    startServer(settings);
    // Behind the proxy each client has its own count; a spoofed hop left of a real one is not
    // believed (the proxy appends what it saw).
    EXPECT_EQ(registerFrom("10.0.0.1"), 200);
    EXPECT_EQ(registerFrom("10.0.0.1"), 200);
    EXPECT_EQ(registerFrom("10.0.0.1"), 429);
    EXPECT_EQ(registerFrom("10.0.0.2"), 200);
    EXPECT_EQ(registerFrom("10.0.0.3, 10.0.0.1"), 429);
}

TEST_F(Honesty, AnUntrustedPeersForwardedAddressIsIgnored) {
    auto settings = defaultSettings();
    settings.limits.writesPerMinutePerAddress = 2;
    startServer(settings);
    int refused = 0;
    for (int i = 0; i < 3; ++i) {
        const auto keys = protocol::makeKeyPair();
        const std::string body = registrationBody("Q" + std::to_string(i) + "xx", keys);
        const auto s =
            protocol::signRequest(keys.secretKey, "POST", "/v1/players", body, clock.nowSeconds());
        httplib::Headers headers = {{std::string(protocol::timestampHeader), s.timestamp},
                                    {std::string(protocol::nonceHeader), s.nonce},
                                    {std::string(protocol::signatureHeader), s.signature},
                                    {"X-Forwarded-For", "10.9.9." + std::to_string(i)}};
        refused += testing::replyOf(client->Post("/v1/players", headers, body, "application/json"))
                               .status == 429
                       ? 1
                       : 0;
    }
    EXPECT_EQ(refused, 1);
}

TEST_F(Honesty, OperatorsHideAndUnhidePlayersAndReverifyStoredRuns) {
    startServer();
    const auto run = recordRun(testing::shortRun, 9);
    const auto ada = registerPlayer("Ada");
    const auto bo = registerPlayer("Bob");
    giveStoredRun(bo, 1'000'000, 0, 5); // an impossible score, stored as verified by version 1
    ASSERT_EQ(submit(ada, run.replay).status, 201);
    const auto adaStanding = [&] {
        return get("/v1/leaderboards/alltime/players/" + std::to_string(ada.id));
    };
    EXPECT_EQ(adaStanding().body["rank"], 2);

    const auto admin = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "admin");
        args.push_back("--database");
        args.push_back(postgres.conninfo());
        return testing::runProgram(ZELK_SERVER_BINARY, args);
    };
    const auto hidden = admin({"hide", std::to_string(bo.id), "--reason", "impossible score"});
    ASSERT_EQ(hidden.exitCode, 0) << hidden.err;
    EXPECT_EQ(adaStanding().body["rank"], 1);
    EXPECT_EQ(get("/v1/leaderboards/alltime").body["entries"].size(), 1u);
    EXPECT_EQ(get("/v1/leaderboards/alltime").body["players"], 1);
    EXPECT_EQ(get("/v1/leaderboards/alltime/players/" + std::to_string(bo.id)).status, 404);

    // Bo's stored run no longer gives its score; Ada's does.
    const auto checked = admin({"reverify"});
    ASSERT_EQ(checked.exitCode, 0) << checked.err;
    EXPECT_NE(checked.out.find("of player " + std::to_string(bo.id) + ": verified by simulation 1"),
              std::string::npos)
        << checked.out;
    EXPECT_EQ(checked.out.find("of player " + std::to_string(ada.id)), std::string::npos)
        << checked.out;
    EXPECT_NE(checked.out.find("reverified 2 stored runs"), std::string::npos) << checked.out;

    ASSERT_EQ(admin({"unhide", std::to_string(bo.id)}).exitCode, 0);
    EXPECT_EQ(adaStanding().body["rank"], 2);
    const auto top = get("/v1/leaderboards/alltime").body["entries"];
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0]["simulationVersion"], 1);
    EXPECT_EQ(top[0]["olderVersion"], replay::simulationVersion != 1);

    EXPECT_EQ(admin({"hide", "999999", "--reason", "x"}).exitCode, 1);
    EXPECT_EQ(admin({"hide", std::to_string(bo.id)}).exitCode, 2) << "a hide needs a reason";
}

} // namespace
} // namespace zelk
