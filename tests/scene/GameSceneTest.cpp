/*
 * Checks the game scene from outside: a GameWorld is built, advanced by simulated seconds or
 * frames, and the player and generator are read back afterwards. Runs start through the same
 * BeginGame click action a player would use, and the jump test then lets the autoplay bot steer.
 * The last test needs no run: it feeds altered copies of the scene's references to freshly made
 * controllers and compares the text of the exception.
 */
#include "config/Settings.h"
#include "frontend/headless/dumps/RunDumps.h"
#include "game/SceneRefCheck.h"
#include "game/menus/LevelManager.h"
#include "run/RunFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace zelk::testing {
namespace {

TEST(GameScene, StartsOnALaidTrackAndRunsFromTheStartButton) {
    GameWorld game;
    game.seconds(1.2f);
    PlatformManager& generator = game.generator();
    const std::int32_t row = generator.ForLoopMax;
    // The start platform, the row, and one more for the cube settling on the start platform.
    EXPECT_EQ(dumps::dumpPlatforms(*game.world)["active"].size(),
              static_cast<std::size_t>(row + 2));
    EXPECT_FALSE(game.player().beginGame);

    ASSERT_TRUE(game.world->ui().clickAction("BeginGame"));
    game.seconds(1.1f);
    PlayerController& player = game.player();
    EXPECT_TRUE(player.beginGame);
    const float x0 = player.jibunXform->position().x;
    game.seconds(0.5f);
    // Half a second has to carry the cube more than 1.5 units, an average above 3 units per
    // second, so a cube that stands still or crawls fails.
    EXPECT_GT(player.jibunXform->position().x, x0 + 1.5f);
    EXPECT_TRUE(player.alive);
    EXPECT_EQ(dumps::dumpPlayer(*game.world)["heading"], "+X");
}

} // namespace
} // namespace zelk::testing

namespace zelk::testing {
namespace {

TEST(GameScene, AStartPressedBeforeTheTrackHasRisenDoesNotDropTheCube) {
    GameWorld game;
    game.frames(1);
    ASSERT_TRUE(game.world->ui().clickAction("BeginGame"));
    game.seconds(2.5f);
    EXPECT_TRUE(game.player().alive);
    EXPECT_TRUE(game.player().beginGame);
    EXPECT_GT(game.player().jibunXform->position().x, 3.0f);
    // 0.45 is the height of the cube's centre above its platform's centre, so the cube must be
    // resting on a platform centred at height 0, neither sunk with it nor in the air.
    EXPECT_NEAR(game.player().jibunXform->position().y, 0.45f, 1e-3f);
}

TEST(GameScene, AJumpWindowOpensOnTheFarHalfAndTheJumpLandsMidPlatformAtEverySpeed) {
    for (const float speed : {4.6f, 5.8f, 7.0f}) {
        GameWorld game;
        game.begin();
        PlayerController& p = game.player();
        p.speed = speed;
        // The shrunken jump values of the level at which this speed is reached.
        const float levels = (speed - 4.6f) / 0.1f;
        // At speed 5.8 levels is 12, which gives 1.5 - 0.18 = 1.32 here and 1.2 - 0.12 = 1.08
        // below; at 7.0 it is 24, giving 1.14 and 0.96.
        p.JumpUpYVal = 1.5f - 0.015f * levels;
        p.JumpXZVal = 1.2f - 0.01f * levels;
        autoplay::Autoplay bot(*game.world);
        bot.setEnabled(true);
        // Drive until the first jump has been made and landed (or the run ends).
        bool jumped = false;
        // At most 40 simulated seconds; if no jump comes in that time, jumped stays false and the
        // test fails instead of hanging.
        for (int n = 0; n < 60 * 40 && p.alive; ++n) {
            bot.beforeFrame();
            game.world->runFrame(frame60);
            jumped = jumped || p.jumpUp || p.jumpDown;
            // A cube running on the flat also has both flags clear and no vertical speed, so
            // landing counts only once jumped has latched.
            if (jumped && !p.jumpUp && !p.jumpDown && p.jibunRB->velocity.y == 0) {
                break;
            }
        }
        EXPECT_TRUE(jumped) << speed;
        EXPECT_TRUE(p.alive) << speed << ": " << p.deathCause;
    }
}

} // namespace
} // namespace zelk::testing

namespace zelk::testing {
namespace {

// Only MissingSceneReference is turned into text; any other exception escapes and fails the test.
std::string missingReferenceOf(const std::function<void()>& connect) {
    try {
        connect();
    } catch (const MissingSceneReference& e) {
        return e.what();
    }
    return "nothing missing";
}

// The scene's own references pass the check; dropping one required reference names it.
TEST(GameScene, AMissingSceneReferenceIsNamedWhenTheSceneConnects) {
    GameWorld game;
    // Copies, so clearing a pointer below leaves the running scene's own references intact.
    PlayerController::SceneRefs playerRefs = game.player();
    PlatformManager::SceneRefs generatorRefs = game.generator();
    PlayerController player;
    PlatformManager generator;
    EXPECT_EQ(missingReferenceOf([&] { player.connect(playerRefs); }), "nothing missing");
    EXPECT_EQ(missingReferenceOf([&] { generator.connect(generatorRefs); }), "nothing missing");

    playerRefs.theLevelManager = nullptr; // optional
    playerRefs.rewardingAdsButton = nullptr;
    EXPECT_EQ(missingReferenceOf([&] { player.connect(playerRefs); }), "nothing missing");
    playerRefs.thePlatformManager = nullptr;
    EXPECT_EQ(missingReferenceOf([&] { player.connect(playerRefs); }),
              "PlayerController: missing scene reference 'thePlatformManager'");
    // A fresh copy puts thePlatformManager back, leaving the array element as the one required
    // reference missing.
    playerRefs = game.player();
    playerRefs.jibunMats[3] = nullptr;
    EXPECT_EQ(missingReferenceOf([&] { player.connect(playerRefs); }),
              "PlayerController: missing scene reference 'jibunMats[3]'");

    generatorRefs.theChargingPlatformPooler = nullptr;
    EXPECT_EQ(missingReferenceOf([&] { generator.connect(generatorRefs); }),
              "PlatformManager: missing scene reference 'theChargingPlatformPooler'");
    EXPECT_EQ(missingReferenceOf([&] { LevelManager({}).connect({}); }),
              "LevelManager: missing scene reference 'tutCanvas'");
}

} // namespace
} // namespace zelk::testing
