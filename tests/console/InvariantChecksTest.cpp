// The invariant checks of a launch through the console, on the game scene.

#include "ConsoleGame.h"

#include <gtest/gtest.h>
#include <string>

namespace zelk {
namespace {

// Before a run begins the checker compares the game's balance with the stored one after every
// fixed step. The real store decrypts on every read: the stored balance is read once, and
// again only after a write of it.
TEST(InvariantChecks, TheStoredBalanceIsReadOnceAndAgainOnlyAfterItIsWritten) {
    test::ConsoleGame game(7);
    ASSERT_EQ(game.run("frames 10\n"), 0) << game.err.str();
    const int reads = game.encrypted.reads;
    const std::int64_t checks = game.checker.checks();
    ASSERT_EQ(game.run("frames 120\n"), 0) << game.err.str();
    EXPECT_EQ(game.checker.checks() - checks, 100); // 2 s of fixed steps of 0.02 s
    EXPECT_EQ(game.encrypted.reads, reads);
    EXPECT_TRUE(game.checker.ok()) << game.checker.violation()->what;

    // Written by the script and not by the game: seen at the next fixed step.
    ASSERT_EQ(game.run("pref set secure CoinCountPP 7\nframes 2\n"), 0) << game.err.str();
    ASSERT_FALSE(game.checker.ok());
    EXPECT_NE(game.checker.violation()->what.find("but the stored balance is 7"), std::string::npos)
        << game.checker.violation()->what;
}

} // namespace
} // namespace zelk
