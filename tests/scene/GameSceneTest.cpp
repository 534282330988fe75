#include "frontend/headless/RunDumps.h"
#include "run/RunFixture.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

TEST(GameScene, StartsOnALaidTrackAndRunsFromTheStartButton) {
    GameWorld game;
    game.seconds(1.2f);
    PlatformManager& generator = game.generator();
    const std::int32_t row = generator.ForLoopMax;
    // The start platform, the row, and one more for the cube settling on the start platform.
    EXPECT_EQ(dumpPlatforms(*game.world)["active"].size(), static_cast<std::size_t>(row + 2));
    EXPECT_FALSE(game.player().beginGame);

    ASSERT_TRUE(game.world->ui().clickAction("BeginGame"));
    game.seconds(1.1f);
    PlayerController& player = game.player();
    EXPECT_TRUE(player.beginGame);
    const float x0 = player.jibunXform->position().x;
    game.seconds(0.5f);
    EXPECT_GT(player.jibunXform->position().x, x0 + 1.5f);
    EXPECT_TRUE(player.alive);
    EXPECT_EQ(dumpPlayer(*game.world)["heading"], "+X");
}

} // namespace
} // namespace zelk::testing
