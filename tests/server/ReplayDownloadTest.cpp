// The runs behind the boards, handed out: each entry names its replay, and the replay's bytes are
// the ones verified, cacheable for ever, readable from the page's origin, never a hidden
// player's, and limited per address like the writes.

#include "game/services/RunLink.h"
#include "server/ServerFixture.h"

namespace zelk {
namespace {

using testing::recordRun;

// Drives a live server over HTTP and compares status, headers and bytes of replay answers with
// what the test put in. A run gets there either by a signed submission that the server verifies
// or, where only the status matters, straight through the fixture's `store`. Its id then comes
// from the board entry or the submission's answer and goes into the replay path. `startServer` has
// to run before any of this, because it creates `client` and `store` and sets `port`. Hiding a
// player and moving time happen from the test's side, through `store` and `clock`, while the
// server keeps running.
class ReplayDownload : public testing::ServerFixture {
protected:
    // Returns the raw result where the fixture's `get` would parse the body as JSON and drop the
    // headers: replay bytes are not JSON, and the tests need ETag, Vary and the like. The id goes
    // into the path unescaped, so malformed ones can be sent too. The result is false when the
    // transport failed, and must not be dereferenced then.
    httplib::Result download(const std::string& id, httplib::Headers headers = {}) {
        return client->Get("/v1/replays/" + id, headers);
    }
};

TEST_F(ReplayDownload, AnEntrysReplayIsTheVerifiedBytesCachedByTheirDigest) {
    auto settings = defaultSettings();
    // Filled in before `startServer`, which takes the settings by value: a later change here would
    // not reach the server.
    settings.pageOrigins = {"https://play.example.com"};
    startServer(settings);
    const auto run = recordRun(testing::shortRun, 9);
    const auto ada = registerPlayer("Ada");
    const auto posted = submit(ada, run.replay);
    ASSERT_EQ(posted.status, 201) << posted.body.dump();

    // `auto` copies the entry out of the temporary reply; a reference into its body would dangle
    // after this statement. With no `readDatabase` set, the fixture's read pool uses the same
    // database as the writes, so the board needs no polling for the new run.
    const auto entry = get("/v1/leaderboards/alltime").body["entries"][0];
    ASSERT_EQ(entry["replayId"], posted.body["scoreId"]);
    EXPECT_EQ(get("/v1/leaderboards/alltime/players/" + std::to_string(ada.id))
                  .body["player"]["replayId"],
              entry["replayId"]);
    const std::string id = std::to_string(entry["replayId"].get<std::int64_t>());

    const auto first = download(id, {{"Origin", "https://play.example.com"}});
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200);
    EXPECT_EQ(first->body, std::string(run.replay.begin(), run.replay.end()));
    EXPECT_EQ(first->get_header_value("Content-Type"), "application/octet-stream");
    EXPECT_NE(first->get_header_value("Cache-Control").find("immutable"), std::string::npos);
    EXPECT_EQ(first->get_header_value("Access-Control-Allow-Origin"), "https://play.example.com");
    // A SHA-256 digest is 32 bytes, so 64 hex digits, and the two quotes make 66. The value keeps
    // its quotes and goes back unchanged in If-None-Match below.
    const std::string etag = first->get_header_value("ETag");
    ASSERT_EQ(etag.size(), 66u) << etag; // a quoted SHA-256

    const auto again = download(id, {{"If-None-Match", etag}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
    EXPECT_TRUE(again->body.empty());
    // A well-formed tag that differs from the replay's: the 304 must depend on a match, not on the
    // header merely being there.
    const auto changed = download(id, {{"If-None-Match", "\"0000\""}});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200);

    // Another page gets the bytes (no secret in them) but no leave to read them from a script.
    const auto elsewhere = download(id, {{"Origin", "https://evil.example.com"}});
    ASSERT_TRUE(elsewhere);
    EXPECT_FALSE(elsewhere->has_header("Access-Control-Allow-Origin"));
    // Needed even on an answer without the allow header: a shared cache could otherwise hand this
    // copy to the allowed page, whose script would then be refused the bytes.
    EXPECT_EQ(elsewhere->get_header_value("Vary"), "Origin") << "a cache keeps one per page";
    const auto board = client->Get("/v1/leaderboards/alltime",
                                   httplib::Headers{{"Origin", "https://play.example.com"}});
    ASSERT_TRUE(board);
    EXPECT_EQ(board->get_header_value("Access-Control-Allow-Origin"), "https://play.example.com");

    // Whose run it is, for the page that plays a shared link: what the board shows of it.
    const auto owner = client->Get("/v1/replays/" + id + "/player",
                                   httplib::Headers{{"Origin", "https://play.example.com"}});
    ASSERT_TRUE(owner);
    ASSERT_EQ(owner->status, 200) << owner->body;
    EXPECT_EQ(owner->get_header_value("Access-Control-Allow-Origin"), "https://play.example.com");
    // Compares whole objects, so a field added to the answer fails as well as a missing one, while
    // key order and spacing don't matter.
    EXPECT_EQ(nlohmann::json::parse(owner->body),
              (nlohmann::json{{"replayId", entry["replayId"]},
                              {"playerId", ada.id},
                              {"displayName", "Ada"},
                              {"score", entry["score"]}}));
}

TEST_F(ReplayDownload, AHiddenPlayersRunsAndBadIdsAreNotFound) {
    startServer();
    const auto bo = registerPlayer("Bob");
    giveStoredRun(bo, 10, 0);
    const auto entry = get("/v1/leaderboards/alltime").body["entries"][0];
    const std::string id = std::to_string(entry["replayId"].get<std::int64_t>());
    // Fetched once before hiding, so that the 404 below is known to come from the hiding and not
    // from a run that was never there.
    ASSERT_EQ(download(id)->status, 200);
    // Goes straight to the store, not through a request, so the running server has to notice the
    // change on its next read.
    ASSERT_TRUE(store->hidePlayer(bo.id, "test"));
    EXPECT_EQ(download(id)->status, 404);
    EXPECT_EQ(get("/v1/replays/" + id + "/player").status, 404);
    ASSERT_TRUE(store->unhidePlayer(bo.id));
    // Hiding must keep the run: the same id works again once the player is back.
    EXPECT_EQ(download(id)->status, 200);

    // "999999" is well formed but names no run, `%20` is an encoded space, "1/x" adds a path
    // segment and the empty id leaves only the trailing slash. The 19-digit number still fits a
    // signed 64-bit integer, whose maximum is 9223372036854775807. Each must end in a plain 404,
    // not a server error.
    for (const std::string bad :
         {"0", "999999", "abc", "1%20OR%201=1", "-1", "1234567890123456789", "1/x", ""}) {
        const auto r = download(bad);
        ASSERT_TRUE(r) << bad;
        EXPECT_EQ(r->status, 404) << bad;
    }
}

// `--replay LINK` on the desktop: the run the link names, fetched, checked and played back.
TEST_F(ReplayDownload, ASharedLinkPlaysOnTheDesktopAndAHiddenRunDoesNot) {
    startServer();
    const auto run = recordRun(testing::shortRun, 9);
    const auto ada = registerPlayer("Ada");
    const auto posted = submit(ada, run.replay);
    ASSERT_EQ(posted.status, 201) << posted.body.dump();
    // The first address is the page's, where this test starts nothing; the second is the test
    // server's, with the port that `startServer` bound.
    const auto link = runLink("http://127.0.0.1:8000/", "http://127.0.0.1:" + std::to_string(port),
                              posted.body["scoreId"].get<std::int64_t>());
    ASSERT_TRUE(link);
    const auto played = testing::runZelk({"--headless", "--replay", *link});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    // The desktop's own playback must reach the score the server verified. `at(0)` throws if
    // nothing was printed, where `[0]` would not check.
    EXPECT_EQ(played.jsonLines().at(0)["score"], posted.body["score"]) << played.out;

    ASSERT_TRUE(store->hidePlayer(ada.id, "test"));
    // The very same link again, in a new process: a run fetched earlier must not keep playing
    // after its player is hidden.
    const auto hidden = testing::runZelk({"--headless", "--replay", *link});
    EXPECT_EQ(hidden.exitCode, 1);
    EXPECT_NE(hidden.err.find("404"), std::string::npos) << hidden.err;
}

TEST_F(ReplayDownload, DownloadsAreLimitedPerAddress) {
    auto settings = defaultSettings();
    settings.limits.replayReadsPerMinutePerAddress = 3;
    startServer(settings);
    const auto bo = registerPlayer("Bob");
    giveStoredRun(bo, 10, 0);
    const std::string id = std::to_string(
        get("/v1/leaderboards/alltime").body["entries"][0]["replayId"].get<std::int64_t>());
    // The test clock stands still, so these requests share one minute however slowly they run. All
    // 3 must pass, so registering and reading the board can't have used up the allowance; the
    // fourth is the first refused.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(download(id)->status, 200);
    }
    const auto refused = download(id);
    EXPECT_EQ(refused->status, 429);
    // The clock starts at 1800000000, a multiple of 60, and hasn't moved, so a whole minute is
    // still ahead.
    EXPECT_EQ(refused->get_header_value("Retry-After"), "60");
    clock.now += 60; // the next minute
    EXPECT_EQ(download(id)->status, 200);
}

} // namespace
} // namespace zelk
