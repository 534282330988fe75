/*
 * Ends runs by making the player touch an object tagged DeathZone, then checks the coin bonus, the
 * saved balance and best score, the reported achievements and the game-over menu. The fixture
 * loads the menus, and its run() writes score, balance and pickups straight onto the player before
 * the collision, so no track has to be played. Results are read back from the preference stores,
 * the game services and the menu objects. The ending takes effect once per run, so the table tests
 * build a new fixture for every case.
 */
#include "game/services/GooglePlayManager.h"
#include "menus/MenuFixture.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

// The menus and the player, loaded, with a death zone and a platform to touch.
struct GameOverFixture : testing::MenuFixture {
    GameOverFixture() {
        // Set before load(), so that the tutorial counts as done and its canvas stays out of the
        // way.
        plain.values["TutieDone"] = 1;
        load();
        addPieces();
    }
    void addPieces() {
        // Needed again after a restart: both pointers must then refer to objects of the reloaded
        // scene.
        world.build([this] {
            deathZone = &world.createObject("DeathZoneBelow");
            deathZone->setTag("DeathZone");
            platform = &world.createObject("BasicPlatform");
            platform->setTag("BasicPlatformStraight");
        });
    }
    void run(float score, std::int32_t coins, std::int32_t pickups) {
        player().scoreVal = score;
        player().CoinCount = coins;
        // This field carries the pickups into the game over and holds the bonus afterwards.
        player().additionalCoinCountEffect = pickups;
        player().collisionEnter(*deathZone);
        frame();
    }
    std::int32_t saved(const char* key) {
        // The sentinel tells a key that was never written from a saved 0.
        return encrypted.HasKey(key) ? encrypted.GetInt(key) : -999;
    }
    std::vector<std::string> achievements() {
        std::vector<std::string> ids;
        for (const auto& report : services.gameServices.achievements()) {
            ids.push_back(report.achievementId);
        }
        return ids;
    }

    engine::GameObject* deathZone = nullptr;
    engine::GameObject* platform = nullptr;
};

TEST(GameOverTest, CoinBonusOfTheEquippedSkinRoundsToEven) {
    struct Case {
        const char* equipKey; // null: skin 1
        std::int32_t pickups, bonus;
    };
    // The pickups are chosen so the bonus falls on a half: BasicZelkEQ2 gives 5%, so 10, 30 and 50
    // make 0.5, 1.5 and 2.5, which round to 0, 2 and 2. BasicZelkEQ3 gives 10% and reaches the
    // same halves at 5, 15 and 25. Rounding halves up would give 1, 2 and 3.
    const Case cases[] = {
        {"BasicZelkEQ2", 10, 0}, {"BasicZelkEQ2", 30, 2}, {"BasicZelkEQ2", 50, 2},
        {"BasicZelkEQ3", 5, 0},  {"BasicZelkEQ3", 15, 2}, {"BasicZelkEQ3", 25, 2},
        {"BasicZelkEQ4", 40, 0}, {nullptr, 40, 0},
    };
    for (const Case& c : cases) {
        // The index comes from the element's address, so the loop has to take c by reference.
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(cases)));
        GameOverFixture f;
        if (c.equipKey) {
            // Written after the scene has loaded, so the bonus must follow the preference as it
            // stands at the game over.
            f.plain.values[c.equipKey] = 1;
        }
        f.player().CoinText->text = "100";
        f.run(3, 100, c.pickups);
        const std::string what =
            std::string(c.equipKey ? c.equipKey : "skin 1") + " " + std::to_string(c.pickups);
        EXPECT_EQ(f.saved("CoinCountPP"), 100 + c.bonus) << what;
        EXPECT_EQ(f.player().additionalCoinCountEffect, c.bonus) << what;
        EXPECT_EQ(f.player().CoinCount, 100) << what; // the run's balance stays without it
        EXPECT_EQ(f.player().CoinText->text, "100") << what;
    }
}

TEST(GameOverTest, TheBonusOnAFullBalanceSavesTheFullBalance) {
    GameOverFixture f;
    f.plain.values["BasicZelkEQ3"] = 1;
    // The sum would pass the largest 32-bit value by 9, so the saved balance has to stop at the
    // maximum instead of wrapping to a negative one.
    f.run(3, INT32_MAX - 1, 100); // a bonus of 10
    EXPECT_EQ(f.saved("CoinCountPP"), INT32_MAX);
}

TEST(GameOverTest, BestScoreIsSavedOnlyWhenBeaten) {
    struct Case {
        float best, score;
        std::int32_t saved; // -999: not written
    };
    // The unrounded score is compared and the rounded one saved: 10.4 beats 10 yet is stored as
    // 10. Halves go to the even number, so 12.5 gives 12 and 13.5 gives 14.
    const Case cases[] = {
        {10, 10, -999}, {10, 10.4f, 10}, {10, 9, -999}, {0, 12.5f, 12}, {0, 13.5f, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(cases)));
        GameOverFixture f;
        f.player().highScore = c.best;
        f.run(c.score, 0, 0);
        EXPECT_EQ(f.saved("HighScore"), c.saved) << c.best << " " << c.score;
        // Only the stored value moves; the player's own copy keeps the old best after the game
        // over.
        EXPECT_EQ(f.player().highScore, c.best);
    }
}

TEST(GameOverTest, AchievementsFromTheScoreAndTheWholeBalance) {
    // Copied by value, since the temporary fixture is gone at the end of this statement.
    const GameServiceIds ids = testing::MenuFixture().settings.gameServices;
    const std::string s50 = ids.achievementHighScore50, s100 = ids.achievementHighScore100;
    const std::string c50 = ids.achievementCollect50Coins, c100 = ids.achievementCollect100Coins;
    struct Case {
        float score;
        std::int32_t coins, pickups;
        const char* equipKey;
        std::vector<std::string> expected;
    };
    // The expected order matters, because whole vectors are compared: score before coins, the
    // lower threshold first. 49.9 earns nothing, so the score is not rounded before the
    // comparison.
    const Case cases[] = {
        {49.9f, 0, 0, nullptr, {}},
        {50, 0, 0, nullptr, {s50}},
        {120, 0, 0, nullptr, {s50, s100}},
        {1, 60, 0, nullptr, {c50}}, // a run without coins: the whole balance counts
        {1, 99, 0, nullptr, {c50}},
        {1, 98, 40, "BasicZelkEQ2", {c50, c100}}, // 98 plus the bonus of 2
        {100, 100, 0, nullptr, {s50, s100, c50, c100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(cases)));
        GameOverFixture f;
        if (c.equipKey) {
            f.plain.values[c.equipKey] = 1;
        }
        f.run(c.score, c.coins, c.pickups);
        EXPECT_EQ(f.achievements(), c.expected) << c.score << " " << c.coins;
    }
}

TEST(GameOverTest, OpensTheGameOverMenuAndRunsOncePerRun) {
    GameOverFixture f;
    f.plain.values["BasicZelkEQ2"] = 1;
    f.run(60, 200, 50);
    LevelManager& lm = f.lm();
    EXPECT_FALSE(f.shown(lm.PauseButton));
    EXPECT_TRUE(f.shown(lm.RepeatGO));
    EXPECT_TRUE(f.shown(lm.MenuMastah));
    EXPECT_FLOAT_EQ(f.world.time().timeScale, 0.0001f);
    EXPECT_FLOAT_EQ(f.player().BGM->volume(), 0.5f);
    // 5% of 50 pickups is 2.5, rounded to 2, on top of 200.
    EXPECT_EQ(f.saved("CoinCountPP"), 202);
    EXPECT_FALSE(f.player().alive);
    // rfind with position 0 matches only at the start, so this checks a prefix and allows more
    // text after the object's name.
    EXPECT_EQ(f.player().deathCause.rfind("DeathZoneBelow", 0), 0u);
    const auto reports = f.services.gameServices.achievements().size();

    // A second death-zone contact in the same run changes nothing.
    f.player().collisionEnter(*f.deathZone);
    f.frame();
    EXPECT_EQ(f.saved("CoinCountPP"), 202);
    // A second pass would read the bonus of 2 as pickups and round 0.1 down to 0, so an unchanged
    // 2 shows that it did not run.
    EXPECT_EQ(f.player().additionalCoinCountEffect, 2);
    EXPECT_EQ(f.services.gameServices.achievements().size(), reports);

    // The next run ends again, and reports what it earned again.
    f.frames(40); // the window slides in and shows the figures before its restart takes a press
    ASSERT_TRUE(f.click("RestartGame"));
    f.frame(); // the reloaded scene's first frame
    f.addPieces();
    f.run(60, 10, 0);
    // The report list goes on across the restart. A score of 60 adds the 50-point achievement
    // again, while 10 coins add none.
    EXPECT_EQ(f.services.gameServices.achievements().size(), reports + 1);
}

TEST(GameOverTest, OtherTagsChangeNothing) {
    GameOverFixture f;
    f.player().collisionEnter(*f.platform);
    f.frame();
    EXPECT_TRUE(f.player().alive);
    EXPECT_FALSE(f.encrypted.HasKey("CoinCountPP"));
    EXPECT_FALSE(f.shown(f.lm().MenuMastah));
}

TEST(GameOverTest, WithoutAGameServicesManagerTheRestStillHappens) {
    GameOverFixture f;
    // A score of 120 and 70 coins would earn three achievements, so the empty list below comes
    // from the missing manager alone.
    f.lm().theGPManager = nullptr;
    f.run(120, 70, 0);
    EXPECT_EQ(f.saved("CoinCountPP"), 70);
    EXPECT_EQ(f.saved("HighScore"), 120);
    EXPECT_TRUE(f.shown(f.lm().RepeatGO));
    EXPECT_TRUE(f.services.gameServices.achievements().empty());
}

} // namespace
} // namespace zelk::testing
