// Faults of the disk where the saves are written, put there with strace: a kill or a failed
// system call at every write of a purchase, an open that fails for a passing reason. What a
// later launch reads must be a state the game really was in, and a sound file is never lost.

#include "savefaults/Traced.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelk::testing {
namespace {

// The balance and whether skin 3 is owned, as a new launch reads them.
struct Purchase {
    std::int64_t coins = -1;
    bool owned = false;
    bool operator==(const Purchase&) const = default;
};

Purchase readPurchase(const TracedGame& game) {
    const auto result = game.run("dump prefs\n");
    const auto lines = result.jsonLines();
    if (result.exitCode != 0 || lines.size() != 1) {
        ADD_FAILURE() << result.err;
        return {};
    }
    const nlohmann::json& prefs = lines[0];
    return {prefs["secure"].value("CoinCountPP", 0), prefs["plain"].value("BasicZelk3", 0) == 1};
}

// 1500 coins, then skin 3 bought for 1000 of them.
const std::string ToTheShop = "pref set secure CoinCountPP 1500\n"
                              "pref set plain TutieDone 1\n"
                              "reload\nframes 10\n"
                              "click OpenTotalThemeMastah\nframes 5\n";
const std::string BuySkin = ToTheShop + "click UnlockBasicZelk3\nframes 5\n";

TEST(SaveFaults, APurchaseKilledOrFailedAtAnyWriteIsKeptWholeOrNotAtAll) {
    TracedGame game;
    const Purchase before{1500, false};
    const Purchase after{500, true};
    const Purchase nothing{0, false}; // stopped before the coins were set
    const auto wal = game.file("saves.db-wal");
    struct Fault {
        const char* syscall;
        const char* action;
    };
    for (const Fault fault : {Fault{"pwrite64", "signal=KILL"}, Fault{"pwrite64", "error=ENOSPC"},
                              Fault{"fdatasync", "signal=KILL"}, Fault{"fdatasync", "error=EIO"}}) {
        game.clear();
        // Every call from the purchase's first to the last of the launch (its close). The
        // count without the purchase includes the few calls of its own close: start before.
        const int first = std::max(1, game.countCalls(ToTheShop, wal, fault.syscall) - 4);
        game.clear();
        const int last = game.countCalls(BuySkin, wal, fault.syscall);
        ASSERT_GT(last, first) << fault.syscall;
        for (int n = first; n <= last; ++n) {
            SCOPED_TRACE(std::string(fault.syscall) + ":" + fault.action +
                         ":when=" + std::to_string(n));
            game.clear();
            game.runInjected(BuySkin, wal,
                             std::string(fault.syscall) + ":" + fault.action +
                                 ":when=" + std::to_string(n));
            const Purchase read = readPurchase(game);
            EXPECT_TRUE(read == before || read == after || read == nothing)
                << read.coins << " coins, skin " << (read.owned ? "owned" : "not owned");
        }
    }
}

// Opening for writing can fail for a reason that passes (too many open files); SQLite then
// opens the file to read only. That file is sound: it stays where it is, with its saves.
TEST(SaveFaults, AFileThatOnceFailsToOpenForWritingIsLeftWithItsSaves) {
    TracedGame game;
    game.clear();
    ASSERT_EQ(game.run("pref set secure CoinCountPP 777\n").exitCode, 0);
    // The first open is the game's own look at the file, the second SQLite's.
    for (const char* inject : {"openat:error=EMFILE:when=1", "openat:error=EMFILE:when=2"}) {
        SCOPED_TRACE(inject);
        const auto failed =
            game.runInjected("pref get secure CoinCountPP\n", game.file("saves.db"), inject);
        EXPECT_EQ(failed.exitCode, 0);
        EXPECT_NE(failed.err.find("left as it is"), std::string::npos) << failed.err;
        for (const auto& entry : std::filesystem::directory_iterator(game.data())) {
            EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos)
                << entry.path().filename();
        }
    }
    EXPECT_EQ(readPurchase(game).coins, 777);
}

// A power loss brings a file back as it was when last synced. A first launch's saves.db that
// was never synced comes back empty, and SQLite drops the journal found beside an empty file.
TEST(SaveFaults, APowerLossDuringTheFirstLaunchKeepsWhatItAcknowledged) {
    TracedGame game;
    game.clear();
    const std::string script = "pref set secure CoinCountPP 42\n";
    const auto db = game.file("saves.db");
    const int writes = game.countCalls(script, db, "pwrite64");
    ASSERT_GT(writes, 0);
    game.clear();
    // The power goes at the last write of saves.db: the journal's merge at the close.
    const auto trace = game.traced(script, db, "pwrite64,fsync,fdatasync",
                                   "pwrite64:signal=KILL:when=" + std::to_string(writes));
    const bool synced = std::any_of(trace.lines.begin(), trace.lines.end(), [](const auto& line) {
        return line.find("fsync(") != std::string::npos ||
               line.find("fdatasync(") != std::string::npos;
    });
    if (!synced) {
        std::filesystem::resize_file(db, 0);
    }
    EXPECT_EQ(readPurchase(game).coins, 42);
}

// A write the console acknowledged is durable by then, even in the launch's first moments,
// while the start-up's own writes are still grouped: killed right after, it is kept.
TEST(SaveFaults, AWriteAcknowledgedBeforeTheFirstFrameSurvivesAKill) {
    TracedGame game;
    game.clear();
    // Killed as the next command opens its file: after the pref set has returned.
    const auto marker = game.file("marker.replay");
    const auto killed = game.traced("pref set secure CoinCountPP 5\nreplay save " +
                                        marker.string() + "\nframes 5\n",
                                    marker, "openat", "openat:signal=KILL:when=1");
    ASSERT_EQ(killed.result.exitCode, 128 + SIGKILL);
    EXPECT_EQ(readPurchase(game).coins, 5);
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}
// A launch killed at any step of moving a damaged file and its journal aside: the next launch
// either moves it aside itself or says where the copy is, and the damaged bytes are kept.
TEST(SaveFaults, AKillWhileMovingADamagedFileAsideLosesNothingUntold) {
    TracedGame game;
    const std::string damaged(8192, 'x');
    const std::string journal(4096, 'y');
    struct KillPoint {
        const char* file; // the call is counted on this file
        const char* inject;
    };
    // Before anything, after the file's link, after both links, after the file is removed.
    for (const KillPoint point : {KillPoint{"saves.db", "link:signal=KILL:when=1"},
                                  KillPoint{"saves.db-wal", "link:signal=KILL:when=1"},
                                  KillPoint{"saves.db", "unlink:signal=KILL:when=1"},
                                  KillPoint{"saves.db-wal", "unlink:signal=KILL:when=1"}}) {
        const std::string inject = std::string(point.file) + " " + point.inject;
        SCOPED_TRACE(inject);
        game.clear();
        std::ofstream(game.file("saves.db"), std::ios::binary) << damaged;
        std::ofstream(game.file("saves.db-wal"), std::ios::binary) << journal;
        const auto killed = game.runInjected("frames 1\n", game.file(point.file), point.inject);
        EXPECT_EQ(killed.exitCode, 128 + SIGKILL);
        const auto next = game.run("frames 1\n");
        EXPECT_NE(next.err.find("saves.db.damaged-"), std::string::npos)
            << next.err << "\nfolder: " << ::testing::PrintToString(namesIn(game.data()));
        bool kept = false;
        for (const std::string& name : namesIn(game.data())) {
            if (name.starts_with("saves.db.damaged-") && !name.ends_with("-wal") &&
                !name.ends_with("-shm")) {
                std::ifstream in(game.file(name), std::ios::binary);
                kept = kept || std::string(std::istreambuf_iterator<char>(in), {}) == damaged;
            }
        }
        EXPECT_TRUE(kept) << ::testing::PrintToString(namesIn(game.data()));
    }
}

// The syncs the game's main thread makes during each command of a script whose commands are
// each followed by a line of output (`dump time`): one count per command, and whether the save
// file itself was synced then (a merge of the journal into it). The replay files' syncs are a
// worker's, not counted.
struct CommandSyncs {
    int syncs = 0;
    bool merged = false;
};
std::vector<CommandSyncs> syncsPerCommand(const TracedGame& game, const std::string& script) {
    const auto trace = game.traced(script, "", "fsync,fdatasync,write");
    EXPECT_EQ(trace.result.exitCode, 0) << trace.result.err;
    std::vector<CommandSyncs> commands(1);
    if (trace.lines.empty()) {
        return commands;
    }
    const std::string mainThread = trace.lines[0].substr(0, trace.lines[0].find(' '));
    for (const std::string& line : trace.lines) {
        if (line.substr(0, line.find(' ')) != mainThread) {
            continue;
        }
        if (line.find("write(1<") != std::string::npos) {
            commands.emplace_back();
        } else if (line.find("sync(") != std::string::npos) {
            ++commands.back().syncs;
            commands.back().merged =
                commands.back().merged || line.find("/saves.db>") != std::string::npos;
        }
    }
    return commands;
}

// A commit is one sync: the journal's header and the folder that names it are synced when the
// save file opens, not by the first save of the launch, on a first launch as on a later one.
TEST(SaveFaults, TheGameOverFrameSyncsOnceOnAFirstAndOnALaterLaunch) {
    TracedGame game;
    game.clear();
    const std::string script = "pref set plain TutieDone 1\nreload\nframes 10\nclick BeginGame\n"
                               "frames 2\ndump time\nframes 600\ndump time\n"; // over at about 520
    for (const char* launch : {"first launch", "later launch"}) {
        SCOPED_TRACE(launch);
        const auto commands = syncsPerCommand(game, script);
        ASSERT_EQ(commands.size(), 3u);
        EXPECT_EQ(commands[1].syncs, 1) << "the 600 frames with the game over";
    }
    const auto next = game.run("dump prefs\n").jsonLines();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_TRUE(next[0]["secure"].contains("HighScore")) << "the game over was saved";
}

// Past a merge of the journal into the save file, the next commit still syncs once: the merge
// begins the emptied journal again itself.
TEST(SaveFaults, EveryCommitOutsideAMergeSyncsOnce) {
    TracedGame game;
    game.clear();
    game.run("frames 1\n"); // a later launch's saves
    std::string script;
    for (int n = 0; n < 80; ++n) {
        script += "pref set plain FPS30 " + std::to_string(n % 2) + "\ndump time\n";
    }
    const auto commands = syncsPerCommand(game, script);
    ASSERT_EQ(commands.size(), 81u);
    int merges = 0;
    for (std::size_t n = 1; n < 80; ++n) { // the first also opens the file
        SCOPED_TRACE("command " + std::to_string(n));
        if (commands[n].merged) {
            ++merges;
        } else {
            EXPECT_EQ(commands[n].syncs, 1);
        }
    }
    EXPECT_GE(merges, 2) << "80 commits of a page each are merged more than once";
    const auto kept = game.run("pref get plain FPS30\n").jsonLines();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].value("value", -1), 1) << "the last of the 80 writes";
}

// The text of the save notice if the screen shows it ("" if not), from a `dump ui` line.
std::string shownNotice(const nlohmann::json& ui) {
    for (const auto& element : ui["shown"]) {
        if (element.value("object", "") == "SaveNotice") {
            return element.value("text", "");
        }
    }
    return "";
}

// The disk is full at the game over: the player is told on screen and on standard error, the
// game goes on, and once a write works again it says so and saves what it holds.
TEST(SaveFaults, ADiskFullAtTheGameOverIsToldAndWhatItHeldIsSavedOnceWritesWork) {
    TracedGame game;
    const std::string run = "pref set plain TutieDone 1\nreload\nframes 10\nclick BeginGame\n"
                            "frames 2\n";
    const auto wal = game.file("saves.db-wal");
    game.clear();
    const int before = game.countCalls(run, wal, "pwrite64");
    game.clear();
    const std::string gameOver = run + "frames 600\n"; // over at about 520
    const int through = game.countCalls(gameOver, wal, "pwrite64");
    ASSERT_GT(through, before) << "the game over writes";
    game.clear();
    const auto result = game.runInjected(
        gameOver + "dump run\ndump ui\npref set plain FPS30 1\nframes 2\ndump ui\n", wal,
        // The first write of the game over fails, which ends its commit; the next works.
        "pwrite64:error=ENOSPC:when=" + std::to_string(before + 1));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto lines = result.jsonLines();
    ASSERT_EQ(lines.size(), 3u) << result.out;
    const nlohmann::json& ended = lines[0];
    EXPECT_FALSE(ended["alive"].get<bool>());
    EXPECT_EQ(shownNotice(lines[1]), "Progress is not being saved: the disk is full");
    EXPECT_EQ(shownNotice(lines[2]), "Progress is being saved again");
    EXPECT_NE(result.err.find("progress is not being saved: the disk is full"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("saving works again"), std::string::npos);

    const auto next = game.run("dump prefs\n").jsonLines();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0]["secure"].value("CoinCountPP", -1), ended["coins"].get<int>());
    EXPECT_TRUE(next[0]["secure"].contains("HighScore"));
}

} // namespace
} // namespace zelk::testing
