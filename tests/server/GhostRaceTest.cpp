// Racing the board's runs: another install downloads a verified run as its ghost, which leaves
// its own game as it would be alone; the ghost is kept for play offline; a run that does not
// re-simulate to its board's score is refused.

#include "replay/ReplayFormat.h"
#include "server/ServerFixture.h"

namespace zelk::testing {
namespace {

class GhostRace : public ServerFixture {
protected:
    void SetUp() override {
        auto settings = defaultSettings();
        // The game signs with the time of the machine; this server's clock is the test's own.
        settings.limits.clockSkewSeconds = std::int64_t{1} << 40;
        startServer(settings);
        url = "http://127.0.0.1:" + std::to_string(port);
    }
    // Signs in, asks for the ghost of `ghostCommand` (none when empty), then plays `race`.
    ProcessResult play(TempDir& install, const std::string& ghostCommand, const std::string& race,
                       const std::string& server) {
        const std::string fetch = ghostCommand + "\nonline wait\nframes 2\nghost wait\nframes 2\n";
        return runScriptIn(install, "online wait\nframes 2\n" + fetch + race + "log\n", 9,
                           {"--online", server});
    }
    static bool logged(const nlohmann::json& log, const std::string& text) {
        for (const auto& line : log) {
            if (line.get<std::string>().find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::string url;
};

const std::string laterRace =
    "frames 5\nclick BeginGame\nframes 40\ndump ghost\ndump hash\nseconds 30\ndump hash\n";
const std::string race = "frames 60\nclick CloseTut\n" + laterRace; // the first launch's

TEST_F(GhostRace, AnotherInstallRacesAVerifiedRunAndKeepsItForOffline) {
    const auto run = recordRun(shortRun, 9);
    const auto ada = registerPlayer("Ada");
    ASSERT_EQ(submit(ada, run.replay).status, 201);

    TempDir second, alone;
    const auto raced = play(second, "online ghost alltime 1", race, url);
    ASSERT_EQ(raced.exitCode, 0) << raced.err;
    const auto solo = play(alone, "", race, url);
    ASSERT_EQ(solo.exitCode, 0) << solo.err;
    const auto a = raced.jsonLines(), b = solo.jsonLines();
    ASSERT_EQ(a.size(), 4u) << raced.out;
    ASSERT_EQ(b.size(), 4u) << solo.out;
    EXPECT_TRUE(logged(a[3], "the ghost of rank 1 of the all-time board is Ada's run of " +
                                 std::to_string(run.score)))
        << a[3].dump();
    EXPECT_TRUE(a[0]["shown"].get<bool>()) << a[0].dump();
    EXPECT_FALSE(b[0]["shown"].get<bool>());
    EXPECT_EQ(a[1], b[1]) << "the ghost changes nothing of the game";
    EXPECT_EQ(a[2], b[2]);

    // Offline (no server at that address), the same install races the run it kept.
    const auto offline = play(second, "online ghost alltime 1", laterRace, "http://127.0.0.1:1");
    ASSERT_EQ(offline.exitCode, 0) << offline.err;
    const auto c = offline.jsonLines();
    ASSERT_EQ(c.size(), 4u) << offline.out;
    EXPECT_TRUE(logged(c[3], "the ghost of rank 1 of the all-time board is the one kept"))
        << c[3].dump();
    EXPECT_TRUE(c[0]["shown"].get<bool>()) << c[0].dump();
}

TEST_F(GhostRace, ARunThatDoesNotMakeItsBoardScoreIsRefused) {
    const auto run = recordRun(shortRun, 9);
    const auto ada = registerPlayer("Ada");
    const auto bob = registerPlayer("Bob");
    const auto cy = registerPlayer("Cyd");
    // Stored behind the verifier's back: a replay that claims more than it makes, and an honest
    // replay under a board score it does not make.
    auto forged = replay::decodeReplay(run.replay);
    forged.claimed.score += 500;
    const auto forgedBytes = replay::encodeReplay(forged);
    const auto store = [&](const Player& p, std::span<const std::uint8_t> bytes, int score) {
        server::VerifiedRun v;
        v.seed = 9;
        v.simulationVersion = forged.simulationVersion;
        v.score = score;
        this->store->recordScore(p.id, std::string(bytes.begin(), bytes.end()), v, std::nullopt);
    };
    store(ada, forgedBytes, run.score + 500);
    store(bob, run.replay, run.score + 400);
    ASSERT_EQ(submit(cy, run.replay).status, 201);

    TempDir install;
    const auto played = runScriptIn(install,
                                    "online wait\nframes 2\nonline ghost alltime 1\nonline wait\n"
                                    "frames 2\nghost wait\nframes 2\nonline ghost alltime 2\n"
                                    "online wait\nframes 2\nghost wait\nframes 2\nlog\n",
                                    9, {"--online", url});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const auto log = played.jsonLines().at(0);
    EXPECT_TRUE(logged(
        log, "the ghost of rank 1 of the all-time board is refused: it does not re-simulate"))
        << log.dump();
    EXPECT_TRUE(
        logged(log, "the ghost of rank 2 of the all-time board is refused: it re-simulates to " +
                        std::to_string(run.score)))
        << log.dump();
    for (int rank : {1, 2}) {
        EXPECT_FALSE(std::filesystem::exists(install / "data" /
                                             ("ghost-alltime-" + std::to_string(rank) + ".replay")))
            << "a refused run is not kept";
    }
}

} // namespace
} // namespace zelk::testing
