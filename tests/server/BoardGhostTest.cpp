// The start screen's ghost chooser and the all-time board's RACE, against a real server: the
// day's #1 is raced beside a daily run that stays as it would be alone, and is kept for play
// offline; the run just above the player's own is found by the player's standing; a run that
// fails its check is refused, not kept, and the player's own ghost is raced instead; racing an
// all-time run plays its track.

#include "game/daily/DailyRun.h"
#include "replay/ReplayFormat.h"
#include "server/ServerFixture.h"

namespace zelk::testing {
namespace {

const std::uint64_t christmas = dailySeed(20261225);

class BoardGhost : public ServerFixture {
protected:
    void SetUp() override {
        auto settings = defaultSettings();
        // The game signs with the time of the machine; this server's clock is the test's own.
        settings.limits.clockSkewSeconds = std::int64_t{1} << 40;
        startServer(settings);
        clock.now = 1'798'192'800; // 2026-12-25T10:00:00Z: the day's board takes its runs
        url = "http://127.0.0.1:" + std::to_string(port);
    }

    // The day's run on the start screen, the chooser clicked `clicks` times (at most 3, in as
    // many frames whatever their number), every answer taken, then `then`. The install's first
    // launch closes the tutorial.
    ProcessResult onDailyRun(TempDir& install, int clicks, const std::string& then,
                             const std::string& server) {
        const bool first = !std::filesystem::exists(install / "data");
        std::string script = "clock set 2026-12-25T10:00:00\nframes 2\nonline wait\nframes 2\n"
                             "frames 60\n" +
                             std::string(first ? "click CloseTut\n" : "") +
                             "frames 5\nclick ToggleDailyRun\nframes 30\n";
        for (int i = 0; i < 3; ++i) {
            script += i < clicks ? "click GhostChoose\nframes 1\n" : "frames 1\n";
        }
        script += "online wait\nframes 2\nghost wait\nframes 2\ndump boardghost\n" + then + "log\n";
        return runScriptIn(install, script, 9, {"--online", server});
    }

    static bool logged(const nlohmann::json& log, const std::string& text) {
        for (const auto& line : log) {
            if (line.get<std::string>().find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // A run of the day's track that the server verifies and puts on the day's board.
    RecordedRun daysRun(const std::string& name) {
        const auto run = recordRun(shortRun, christmas);
        EXPECT_EQ(submit(registerPlayer(name), run.replay).status, 201);
        return run;
    }

    std::string url;
};

const std::string race =
    "click BeginGame\nframes 40\ndump ghost\ndump hash\nseconds 30\ndump hash\n";

TEST_F(BoardGhost, TheDaysFirstIsRacedAsTheGameWouldBeAloneAndKeptForOffline) {
    const auto first = daysRun("Ada");
    TempDir raced, alone;
    const auto a = onDailyRun(raced, 1, race, url);
    ASSERT_EQ(a.exitCode, 0) << a.err;
    // Clicked round to MINE again: the same frames, the player's own ghost (none yet).
    const auto b = onDailyRun(alone, 3, race, url);
    ASSERT_EQ(b.exitCode, 0) << b.err;
    const auto x = a.jsonLines(), y = b.jsonLines();
    ASSERT_EQ(x.size(), 5u) << a.out;
    ASSERT_EQ(y.size(), 5u) << b.out;
    EXPECT_EQ(x[0]["choice"], "first");
    EXPECT_EQ(x[0]["note"], "#1 Ada " + std::to_string(first.score)) << x[0].dump();
    EXPECT_EQ(y[0]["choice"], "mine");
    EXPECT_TRUE(x[1]["shown"].get<bool>()) << x[1].dump();
    EXPECT_FALSE(y[1]["shown"].get<bool>());
    EXPECT_EQ(x[2], y[2]) << "the ghost changes nothing of the game";
    EXPECT_EQ(x[3], y[3]);
    EXPECT_TRUE(std::filesystem::exists(
        raced / "data" / ("ghost-daily-" + std::to_string(christmas) + "-1.replay")));

    // Chosen again at a later launch (of an install that has not played), the run kept is not
    // downloaded again (a 304).
    TempDir watcher;
    ASSERT_EQ(onDailyRun(watcher, 1, "", url).exitCode, 0);
    const auto again = onDailyRun(watcher, 1, "", url);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    const auto w = again.jsonLines();
    ASSERT_EQ(w.size(), 2u) << again.out;
    EXPECT_EQ(w[0]["note"], x[0]["note"]);
    EXPECT_TRUE(logged(w[1], "Ada's run of " + std::to_string(first.score) + " (the copy kept)"))
        << w[1].dump();

    // With the server out of reach, the same install races the copy it kept.
    const auto offline = onDailyRun(raced, 1, race, "http://127.0.0.1:1");
    ASSERT_EQ(offline.exitCode, 0) << offline.err;
    const auto z = offline.jsonLines();
    ASSERT_EQ(z.size(), 5u) << offline.out;
    EXPECT_EQ(z[0]["choice"], "first");
    EXPECT_EQ(z[0]["note"], "OFFLINE: THE #1 KEPT") << z[0].dump();
    EXPECT_TRUE(z[1]["shown"].get<bool>());
    EXPECT_TRUE(logged(z[4], "is the one kept")) << z[4].dump();
}

TEST_F(BoardGhost, ARunThatFailsItsCheckIsRefusedNotKeptAndTheOwnGhostIsRaced) {
    const auto run = recordRun(shortRun, christmas);
    const auto ada = registerPlayer("Ada");
    // Stored behind the verifier's back: a replay that claims more than it makes.
    auto forged = replay::decodeReplay(run.replay);
    forged.claimed.score += 500;
    const auto bytes = replay::encodeReplay(forged);
    server::VerifiedRun v;
    v.seed = christmas;
    v.simulationVersion = forged.simulationVersion;
    v.score = run.score + 500;
    store->recordScore(ada.id, std::string(bytes.begin(), bytes.end()), v, std::nullopt);

    TempDir install;
    const auto played = onDailyRun(install, 1, "", url);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const auto lines = played.jsonLines();
    ASSERT_EQ(lines.size(), 2u) << played.out;
    EXPECT_EQ(lines[0]["choice"], "mine");
    EXPECT_EQ(lines[0]["note"], "#1 FAILED ITS CHECK: MINE") << lines[0].dump();
    EXPECT_TRUE(logged(lines[1], "is refused: it does not re-simulate")) << lines[1].dump();
    EXPECT_FALSE(std::filesystem::exists(
        install / "data" / ("ghost-daily-" + std::to_string(christmas) + "-1.replay")))
        << "a refused run is not kept";
}

TEST_F(BoardGhost, NextIsTheRunJustAboveThePlayersOwn) {
    const auto ada = recordPersonsRun(christmas);
    ASSERT_EQ(submit(registerPlayer("Ada"), ada.replay).status, 201);
    const auto bob = playedLate(recordRun(shortRun, christmas).replay, 20);
    ASSERT_EQ(submit(registerPlayer("Bob"), bob.replay).status, 201);

    // Not on the board yet: nothing is above the player, who races their own ghost.
    TempDir install;
    const auto none = onDailyRun(install, 2, "", url);
    ASSERT_EQ(none.exitCode, 0) << none.err;
    EXPECT_EQ(none.jsonLines().at(0)["note"], "NO RUN OF YOURS YET: MINE")
        << none.out << none.jsonLines().at(1).dump();

    // A daily run of the player's own, reported at the next scene load.
    const auto reported = onDailyRun(install, 0,
                                     "click BeginGame\nseconds 30\nclick RestartGame\nframes 3\n"
                                     "online wait\nframes 2\n",
                                     url);
    ASSERT_EQ(reported.exitCode, 0) << reported.err;
    const auto board = get("/v1/leaderboards/daily/" + std::to_string(christmas));
    ASSERT_EQ(board.body["entries"].size(), 3u) << board.body.dump();
    const auto& entries = board.body["entries"];
    ASSERT_EQ(entries[2]["displayName"], "Drifter") << board.body.dump();

    const auto next = onDailyRun(install, 2, "", url);
    ASSERT_EQ(next.exitCode, 0) << next.err;
    const auto lines = next.jsonLines();
    EXPECT_EQ(lines.at(0)["choice"], "next");
    EXPECT_EQ(lines.at(0)["note"], "NEXT " + entries[1]["displayName"].get<std::string>() + " " +
                                       std::to_string(entries[1]["score"].get<int>()))
        << lines.at(0).dump() << lines.at(1).dump();
}

TEST_F(BoardGhost, RacingAnAllTimeRunPlaysItsTrack) {
    const auto run = recordRun(shortRun, 9);
    ASSERT_EQ(submit(registerPlayer("Ada"), run.replay).status, 201);
    TempDir install;
    const auto played = runScriptIn(install,
                                    "online wait\nframes 2\nframes 60\nclick CloseTut\nframes 5\n"
                                    "ghost race 1\nonline wait\nframes 2\nghost wait\nframes 2\n"
                                    "dump boardghost\nclick BeginGame\nframes 40\ndump ghost\n",
                                    4, {"--online", url});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const auto lines = played.jsonLines();
    ASSERT_EQ(lines.size(), 2u) << played.out;
    EXPECT_TRUE(lines[0]["racing"].get<bool>()) << lines[0].dump();
    EXPECT_EQ(lines[0]["sceneSeed"], 9) << "the race is on the run's track";
    EXPECT_EQ(lines[0]["raceLine"], "RACE #1 Ada " + std::to_string(run.score));
    EXPECT_EQ(lines[0]["note"], "ITS TRACK 9");
    EXPECT_TRUE(lines[1]["shown"].get<bool>()) << lines[1].dump();
}

// A server that answers a ghost's download with more than any replay holds is not read to the
// end, and nothing of it is kept.
TEST(BoardGhostFromAHostileServer, AnAnswerLargerThanAnyReplayIsNotBelieved) {
    httplib::Server hostile;
    hostile.Post("/v1/players", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"playerId": 1, "displayName": "Drifter"})", "application/json");
    });
    hostile.Get("/v1/leaderboards/alltime", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"board": "alltime", "players": 1, "entries": [{"rank": 1,
            "playerId": 2, "displayName": "Eve", "score": 9, "verified": true,
            "replayId": 1}]})",
                        "application/json");
    });
    std::atomic<std::size_t> sent{0};
    hostile.Get("/v1/replays/1", [&sent](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(
            "application/octet-stream", [&sent](std::size_t, httplib::DataSink& sink) {
                const std::string chunk(64 * 1024, 'x');
                for (int i = 0; i < 1024 && sink.is_writable(); ++i) { // 64 MiB at most
                    if (!sink.write(chunk.data(), chunk.size())) {
                        return false;
                    }
                    sent += chunk.size();
                }
                sink.done();
                return true;
            });
    });
    const int port = hostile.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { hostile.listen_after_bind(); });

    TempDir install;
    const auto played = runScriptIn(install,
                                    "online wait\nframes 2\nonline ghost alltime 1\nonline wait\n"
                                    "frames 2\nghost wait\nframes 2\nlog\n",
                                    9, {"--online", "http://127.0.0.1:" + std::to_string(port)});
    hostile.stop();
    serving.join();
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const auto log = played.jsonLines().at(0).dump();
    EXPECT_NE(log.find("the server sent more than any replay holds"), std::string::npos) << log;
    EXPECT_LT(sent.load(), std::size_t{16} << 20) << "the download went on";
    EXPECT_FALSE(std::filesystem::exists(install / "data" / "ghost-alltime-1.replay"));
}

} // namespace
} // namespace zelk::testing
