/*
 * Presses the rewarded-video button under scripted ad outcomes and checks the payout, the saved
 * balance and the next amount on offer. A finished video pays the current amount and moves the
 * offer one step down, until 0 hides the button. The fixture makes ads ready but leaves load() to
 * the tests, which can therefore change preferences or readiness first. An outcome arrives through
 * a queue, so a frame must run between the press and the checks.
 */
#include "menus/MenuFixture.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

struct RewardFixture : testing::MenuFixture {
    RewardFixture() {
        plain.values["TutieDone"] = 1;
        services.ads.setReady(true);
    }
    // One press of the reward button and the outcome of the video it shows.
    void watch(ShowResult result) {
        // The outcome has to be set before the press that shows the video. A failed ASSERT below
        // leaves only this helper, not the test that called it.
        services.ads.setNextResult(result);
        ASSERT_TRUE(click("ShowRewardingAd"));
        frame(); // the outcome comes through the main-thread queue
    }
    engine::GameObject* button() { return player().rewardingAdsButton; }
    std::string amountText() { return player().rewardingAmtText->text; }
};

TEST(RewardedVideoTest, FreshInstallPays200Then150Down25ThenWithdrawsForGood) {
    RewardFixture f;
    f.load();
    EXPECT_EQ(f.stored(keys::RewardingCoin), 200);
    EXPECT_TRUE(f.shown(f.button()));
    EXPECT_EQ(f.amountText(), "200");

    std::int32_t balance = 0;
    const struct {
        // Each step's next is the following step's paid; the payments add up to 525.
        std::int32_t paid, next;
    } steps[] = {{200, 150}, {150, 100}, {100, 50}, {50, 25}, {25, 0}};
    for (const auto& step : steps) {
        f.watch(ShowResult::Finished);
        balance += step.paid;
        EXPECT_EQ(f.player().CoinCount, balance) << step.paid;
        EXPECT_EQ(f.player().CoinText->text, std::to_string(balance)) << step.paid;
        EXPECT_EQ(f.encrypted.values.at("CoinCountPP"), balance) << step.paid;
        EXPECT_EQ(f.stored(keys::RewardingCoin), step.next) << step.paid;
        EXPECT_EQ(f.amountText(), std::to_string(step.next)) << step.paid;
    }
    EXPECT_EQ(balance, 525);
    EXPECT_FALSE(f.shown(f.button()));
    // After the reload a stored 0 must still mean used up, and not be taken for a missing amount,
    // which would start again at 200.
    f.lm().RestartGame();
    f.frame();
    EXPECT_FALSE(f.shown(f.button()));
}

TEST(RewardedVideoTest, SkippedOrFailedVideosPayNothing) {
    for (ShowResult result : {ShowResult::Skipped, ShowResult::Failed}) {
        RewardFixture f;
        f.load();
        f.watch(result);
        EXPECT_EQ(f.services.ads.rewardedShows().size(), 1u);
        EXPECT_EQ(f.player().CoinCount, 0);
        // The key is absent altogether: without a payment the balance is not even written as 0.
        EXPECT_FALSE(f.encrypted.HasKey("CoinCountPP"));
        EXPECT_EQ(f.stored(keys::RewardingCoin), 200);
        EXPECT_TRUE(f.shown(f.button()));
    }
}

TEST(RewardedVideoTest, PressesWaitForTheVideoAndEachPaysTheAmountThenOnOffer) {
    RewardFixture f;
    f.services.ads.setReady(false);
    f.load();
    // Both presses are accepted while no video is ready, and each waits on its own.
    ASSERT_TRUE(f.click("ShowRewardingAd"));
    ASSERT_TRUE(f.click("ShowRewardingAd"));
    f.frames(300); // never ready: the routines keep checking, nothing is paid
    EXPECT_TRUE(f.services.ads.rewardedShows().empty());
    EXPECT_TRUE(f.shown(f.button()));
    f.services.ads.setReady(true);
    f.frames(3);
    EXPECT_EQ(f.services.ads.rewardedShows().size(), 2u);
    // 200 for the first and 150 for the second: the amount is taken when a video pays, not when
    // the button is pressed, which would have given 400.
    EXPECT_EQ(f.player().CoinCount, 350);
    EXPECT_EQ(f.stored(keys::RewardingCoin), 100);
}

TEST(RewardedVideoTest, EditedAmountsOutsideTheSequence) {
    struct Case {
        std::int32_t stored;
        bool shown;
        std::int32_t paid, after;
    };
    // A positive amount below the last step is paid as it stands and stays on offer, so 24 remains
    // 24. Zero and negative amounts hide the button.
    const Case cases[] = {
        {24, true, 24, 24}, {1, true, 1, 1}, {-5, false, 0, -5}, {0, false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(cases)));
        RewardFixture f;
        // Must come before load(), where the stored amount decides whether the button shows.
        f.plain.values["RewardingCoin"] = c.stored;
        f.load();
        EXPECT_EQ(f.shown(f.button()), c.shown) << c.stored;
        if (c.shown) {
            f.watch(ShowResult::Finished);
        }
        // A hidden button pays nothing and leaves the stored amount as it was.
        EXPECT_EQ(f.player().CoinCount, c.paid) << c.stored;
        EXPECT_EQ(f.stored(keys::RewardingCoin), c.after) << c.stored;
    }
}

TEST(RewardedVideoTest, AnOutcomeArrivingAfterARestartIsDropped) {
    RewardFixture f;
    f.load();
    // This only queues the press, so exactly one frame runs between it and the restart.
    ASSERT_TRUE(f.world.ui().clickAction("ShowRewardingAd"));
    f.frame(); // the video is shown; its outcome is queued for the next frame
    f.lm().RestartGame();
    f.frame();
    f.frame();
    // One show proves that the video did run, so the missing payment below comes from dropping its
    // outcome.
    EXPECT_EQ(f.services.ads.rewardedShows().size(), 1u);
    EXPECT_FALSE(f.encrypted.HasKey("CoinCountPP"));
    EXPECT_EQ(f.stored(keys::RewardingCoin), 200);
    EXPECT_EQ(f.amountText(), "200");
}

} // namespace
} // namespace zelk::testing
