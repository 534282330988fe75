// Many seeds of random input: presses, releases and holds of the control, clicks on whatever
// button is shown, the pause menu, restarts, reloads, the app going to the background and
// back, and changes of frame length. After every fixed step the invariants must hold; a
// failure prints the seed and the console script that reproduces it with the binary.
//
// ZELK_PROPERTY_SEEDS and ZELK_PROPERTY_FRAMES make a longer run.

#include "property/PropertyGame.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace zelk::testing {
namespace {

using testing::PropertyGame;

std::int64_t fromEnvironment(const char* name, std::int64_t fallback) {
    const char* text = std::getenv(name);
    return text ? std::atoll(text) : fallback;
}

class RandomPlayer {
public:
    RandomPlayer(PropertyGame& game, std::uint64_t seed) : game_(game), random_(seed) {}

    void act() {
        const int roll = pick(100);
        if (roll < 40) {
            frames(1 + pick(40));
        } else if (roll < 52) {
            game_.run("press");
        } else if (roll < 62) {
            game_.run("release");
        } else if (roll < 70) {
            if (game_.run("press")) {
                frames(5 + pick(90));
                game_.run("release");
            }
        } else if (roll < 90) {
            const std::vector<std::string> actions = game_.world.ui().clickableActions();
            if (!actions.empty()) {
                game_.run("click " + actions[static_cast<std::size_t>(pick(int(actions.size())))]);
            }
        } else if (roll < 94) {
            game_.run("app pause");
            frames(1 + pick(30));
            game_.run("app resume");
        } else if (roll < 98) {
            static const char* lengths[] = {"1/30", "1/60", "1/120", "0.05"};
            game_.run(std::string("frame-length ") + lengths[pick(4)]);
        } else {
            game_.run("reload");
        }
    }

private:
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
    void frames(int count) { game_.run("frames " + std::to_string(count)); }

    PropertyGame& game_;
    std::mt19937_64 random_;
};

TEST(RandomInput, EveryInvariantHoldsForManySeedsOfRandomInput) {
    const std::int64_t seeds = fromEnvironment("ZELK_PROPERTY_SEEDS", 24);
    const std::int64_t framesPerSeed = fromEnvironment("ZELK_PROPERTY_FRAMES", 2400);
    std::int64_t gamesOver = 0;
    for (std::int64_t seed = 1; seed <= seeds; ++seed) {
        PropertyGame game(static_cast<std::uint64_t>(seed));
        RandomPlayer player(game, static_cast<std::uint64_t>(seed) * 7919);
        std::int64_t loads = game.world.sceneLoads();
        while (game.world.time().frameCount < framesPerSeed && game.checker.ok()) {
            player.act();
            if (game.world.sceneLoads() != loads) {
                loads = game.world.sceneLoads();
                ++gamesOver; // a restart or reload
            }
        }
        ASSERT_TRUE(game.checker.ok())
            << "seed " << seed << ": " << game.checker.violation()->what << " at frame "
            << game.checker.violation()->frame
            << "\nreproduce with\n  zelk-drift --headless --seed " << seed
            << " --data-dir <an empty folder> --check-invariants --script repro.txt\n"
            << "where repro.txt is:\n"
            << game.script;
    }
    // The random player reached the menus and the restart, not only the start screen.
    EXPECT_GT(gamesOver, 0);
}

} // namespace
} // namespace zelk::testing
