// Faults of the disk where the saves are written, put there with strace: a kill or a failed
// system call at every write of a purchase, an open that fails for a passing reason. What a
// later launch reads must be a state the game really was in, and a sound file is never lost.

#include "savefaults/Traced.h"

#include <algorithm>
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

} // namespace
} // namespace zelk::testing
