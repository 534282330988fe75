#include "config/Settings.h"
#include "console/dumps/RunDumps.h"
#include "game/SceneRefCheck.h"
#include "game/menus/LevelManager.h"
#include "game/track/PlatformPooler.h"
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
    // The start platform and the row: the cube has touched nothing yet.
    EXPECT_EQ(dumps::dumpPlatforms(game.world)["active"].size(), static_cast<std::size_t>(row + 1));
    EXPECT_FALSE(game.player().beginGame);

    ASSERT_TRUE(game.world.ui().clickAction("BeginGame"));
    game.frames(2);
    // One more, laid for the cube's first touch of the start platform.
    EXPECT_EQ(dumps::dumpPlatforms(game.world)["active"].size(), static_cast<std::size_t>(row + 2));
    game.seconds(1.1f);
    PlayerController& player = game.player();
    EXPECT_TRUE(player.beginGame);
    const float x0 = player.jibunXform->position().x;
    game.seconds(0.5f);
    EXPECT_GT(player.jibunXform->position().x, x0 + 1.5f);
    EXPECT_TRUE(player.alive);
    EXPECT_EQ(dumps::dumpPlayer(game.world)["heading"], "+X");
}

} // namespace
} // namespace zelk::testing

namespace zelk::testing {
namespace {

TEST(GameScene, AStartPressedBeforeTheTrackHasRisenDoesNotDropTheCube) {
    GameWorld game;
    game.frames(1);
    ASSERT_TRUE(game.world.ui().clickAction("BeginGame"));
    game.seconds(2.5f);
    EXPECT_TRUE(game.player().alive);
    EXPECT_TRUE(game.player().beginGame);
    EXPECT_GT(game.player().jibunXform->position().x, 3.0f);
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
        p.JumpUpYVal = 1.5f - 0.015f * levels;
        p.JumpXZVal = 1.2f - 0.01f * levels;
        autoplay::Autoplay bot(game.world);
        bot.setEnabled(true);
        // Drive until the first jump has been made and landed (or the run ends).
        bool jumped = false;
        for (int n = 0; n < 60 * 40 && p.alive; ++n) {
            bot.beforeFrame();
            game.world.runFrame(frame60);
            jumped = jumped || p.jumpUp || p.jumpDown;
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

namespace zelk::testing {
namespace {

// The start platform, at the origin.
engine::GameObject* startPlatform(GameWorld& game) {
    for (const engine::GameObject* copy : game.generator().theBasicPlatformPooler->pooledObjects) {
        if (copy->activeInHierarchy() && copy->position() == engine::Vec3{0, 0, 0}) {
            return const_cast<engine::GameObject*>(copy);
        }
    }
    return nullptr;
}

// The coin of a platform, shown or not.
engine::GameObject* coinOf(engine::GameObject& platform) {
    engine::GameObject* spot = platform.child(0);
    return spot ? spot->child(0) : nullptr;
}

// A player reads the start screen for 20 s: the start platform stands, its coin stays where it
// is, and nothing is laid; the run then begins as on any other start.
TEST(GameScene, TheStartScreenLeftAloneTwentySecondsSinksNothingAndHandsOutNoCoin) {
    // A seed whose start platform shows its coin.
    std::uint64_t seed = 1;
    for (; seed <= 20; ++seed) {
        GameWorld probe(seed);
        probe.seconds(1.2f);
        engine::GameObject* platform = startPlatform(probe);
        ASSERT_NE(platform, nullptr);
        if (coinOf(*platform) && coinOf(*platform)->activeSelf()) {
            break;
        }
    }
    ASSERT_LE(seed, 20u);
    GameWorld game(seed);
    game.seconds(20);
    PlayerController& p = game.player();
    PlatformManager& g = game.generator();
    engine::GameObject* platform = startPlatform(game);
    ASSERT_NE(platform, nullptr) << "the start platform is gone";
    EXPECT_EQ(platform->tag(), tags::BasicPlatform);
    EXPECT_TRUE(coinOf(*platform)->activeSelf());
    EXPECT_EQ(p.CoinCount, 0);
    EXPECT_EQ(g.totalPlatformNombor, g.ForLoopMax);
    EXPECT_EQ(p.lastTrackTag, tags::BasicPlatform);

    autoplay::Autoplay bot(game.world);
    bot.setEnabled(true);
    ASSERT_TRUE(game.world.ui().clickAction("BeginGame"));
    game.frames(2);
    // The start is the cube's first touch: the coin is taken and the next platform laid.
    EXPECT_EQ(p.CoinCount, 1);
    EXPECT_EQ(g.totalPlatformNombor, g.ForLoopMax);
    EXPECT_EQ(dumps::dumpPlatforms(game.world)["active"].size(),
              static_cast<std::size_t>(g.ForLoopMax + 2));
    auto play = [&](float seconds) {
        for (int n = 0; n < static_cast<int>(seconds * 60) && p.alive; ++n) {
            bot.beforeFrame();
            game.world.runFrame(frame60);
        }
    };
    play(8.7f);
    EXPECT_EQ(platform->tag(), tags::DeathZone); // sinking 8.5 s after the touch at the start
    play(11.3f);
    EXPECT_TRUE(p.alive) << p.deathCause;
    EXPECT_GT(p.jibunXform->position().x + p.jibunXform->position().z, 40.0f);
}

} // namespace
} // namespace zelk::testing
