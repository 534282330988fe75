// The invariant checks of a launch through the console, on the game scene.

#include "ConsoleGame.h"
#include "game/services/AdNetwork.h"

#include <gtest/gtest.h>
#include <string>

namespace zelk::testing {
namespace {

// Before a run begins the checker compares the game's balance with the stored one after every
// fixed step. The real store decrypts on every read: the stored balance is read once, and
// again only after a write of it.
TEST(InvariantChecks, TheStoredBalanceIsReadOnceAndAgainOnlyAfterItIsWritten) {
    ConsoleGame game(7);
    ASSERT_EQ(game.run("frames 10\n"), 0) << game.err.str();
    const int reads = game.counted.reads;
    const std::int64_t checks = game.checker.checks();
    ASSERT_EQ(game.run("frames 120\n"), 0) << game.err.str();
    EXPECT_EQ(game.checker.checks() - checks, 100); // 2 s of fixed steps of 0.02 s
    EXPECT_EQ(game.counted.reads, reads);
    EXPECT_TRUE(game.checker.ok()) << game.checker.violation()->what;

    // Written by the script and not by the game: seen at the next fixed step.
    ASSERT_EQ(game.run("pref set secure CoinCountPP 7\nframes 2\n"), 0) << game.err.str();
    ASSERT_FALSE(game.checker.ok());
    EXPECT_NE(game.checker.violation()->what.find("but the stored balance is 7"), std::string::npos)
        << game.checker.violation()->what;
}

// A coin picked up before the start is saved by a rewarded payout with the whole balance, and
// from then on is no longer "picked up and unsaved": the check once reported "coin balance is
// 534 (1 picked up in this run) but the stored balance is 534".
TEST(InvariantChecks, ARewardedPayoutAfterACoinBeforeTheStartIsNoFalseAlarm) {
    ConsoleGame game(7);
    game.services.ads.setReady(true);
    ASSERT_EQ(game.run("frames 60\nclick CloseTut\nframes 2\n"), 0) << game.err.str();
    engine::GameObject& coin = game.world.createObject("Coin");
    coin.setTag(tags::Coin);
    game.player().triggerEnter(coin);
    game.services.ads.setNextResult(ShowResult::Finished);
    for (int video = 0; video < 3; ++video) {
        ASSERT_TRUE(game.world.ui().clickAction("ShowRewardingAd"));
        ASSERT_EQ(game.run("frames 30\n"), 0) << game.err.str();
        ASSERT_TRUE(game.checker.ok()) << video << ": " << game.checker.violation()->what;
        if (video == 0) {
            game.player().triggerEnter(coin); // and one more, unsaved until the next payout
            ASSERT_EQ(game.run("frames 30\n"), 0) << game.err.str();
        }
    }
    EXPECT_EQ(game.player().CoinCount, 2 + 200 + 150 + 100);
    EXPECT_EQ(game.encrypted.GetInt("CoinCountPP"), game.player().CoinCount);
    // The rule still holds the game to its saves: a balance changed behind it is reported.
    game.player().CoinCount += 5;
    ASSERT_EQ(game.run("frames 2\n"), 0) << game.err.str();
    ASSERT_FALSE(game.checker.ok());
    EXPECT_NE(game.checker.violation()->what.find("(0 picked up since it was last saved)"),
              std::string::npos)
        << game.checker.violation()->what;
}

} // namespace
} // namespace zelk::testing
