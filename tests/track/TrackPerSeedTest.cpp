// The track follows from the seed and the number of platforms laid before it: what else drew
// random numbers, and when the lays happened, change nothing about a lay's own draws.

#include "console/ConsoleGame.h"
#include "track/TrackFixture.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>

namespace zelk::testing {
namespace {

using testing::TrackWorld;

struct Lay {
    std::string pool;
    engine::Vec3 position;
    float mainDraw;
    bool operator==(const Lay& other) const {
        return pool == other.pool && position.x == other.position.x &&
               position.y == other.position.y && position.z == other.position.z &&
               mainDraw == other.mainDraw;
    }
};

// Lays `count` platforms; `noise` random numbers are drawn elsewhere and `gap` seconds pass
// between two lays (every gap outlasts the longest cooldown, so the cooldown is the same).
std::vector<Lay> layTrack(std::uint64_t seed, int noise, float gap, int count) {
    TrackWorld t(4, seed);
    t.startUp();
    std::vector<Lay> lays;
    for (int n = 0; n < count; ++n) {
        for (int k = 0; k < noise + n % 3; ++k) {
            t.world.random().next();
        }
        t.generator->CheckingTotalPlatformNombor();
        t.generator->totalPlatformNombor = 0;
        lays.push_back({t.laid().name(), t.laid().localPosition(), t.generator->testingFloat});
        t.world.runFrame(gap + 0.1f * static_cast<float>(n % 4));
    }
    return lays;
}

TEST(TrackPerSeed, OtherDrawsAndTimingDoNotChangeTheLays) {
    for (const std::uint64_t seed : {3u, 8u, 21u}) {
        const auto calm = layTrack(seed, 0, 0.7f, 300);
        const auto busy = layTrack(seed, 5, 1.3f, 300);
        for (std::size_t n = 0; n < calm.size(); ++n) {
            ASSERT_EQ(calm[n], busy[n]) << "seed " << seed << ", lay " << n << ": " << calm[n].pool
                                        << " and " << busy[n].pool;
        }
        EXPECT_NE(layTrack(seed + 1, 0, 0.7f, 300), calm) << "another seed, another track";
    }
}

// The whole game, played by the built-in player, once at 120 frames per second and once at a
// mix of frame lengths with a stop before it takes over: each lay's main draw depends only on
// its number.
std::map<std::int64_t, float> mainDrawsByLay(std::uint64_t seed, bool uneven) {
    ConsoleGame game(seed);
    EXPECT_EQ(game.run("frame-length 1/120\nframes 60\nclick CloseTut\nframes 5\n"
                       "click BeginGame\nseconds 1.5\n"),
              0)
        << game.err.str();
    if (uneven) {
        EXPECT_EQ(game.run("seconds 0.4\npress\nseconds 0.7\nrelease\nframes 3\n"), 0)
            << game.err.str();
    }
    EXPECT_EQ(game.run("autoplay on\n"), 0);
    const PlatformManager& generator =
        *game.world.findWithTag(tags::PlatformManager)->behaviour<PlatformManager>();
    std::map<std::int64_t, float> draws;
    std::int64_t seen = generator.platformsLaid;
    for (int frame = 0; frame < 120 * 40 && game.player().alive; ++frame) {
        if (uneven) {
            game.run(frame % 7 == 0 ? "frame-length 1/50\n" : "frame-length 1/144\n");
        }
        EXPECT_EQ(game.run("frames 1\n"), 0) << game.err.str();
        if (generator.platformsLaid == seen + 1) { // one lay this frame: its draw is the last
            draws[generator.platformsLaid - 1] = generator.testingFloat;
        }
        seen = generator.platformsLaid;
    }
    return draws;
}

TEST(TrackPerSeed, EachLayOfARunDrawsTheSameWhateverThePlayerDid) {
    for (const std::uint64_t seed : {2u, 9u}) {
        const auto steady = mainDrawsByLay(seed, false);
        const auto uneven = mainDrawsByLay(seed, true);
        int common = 0;
        for (const auto& [lay, draw] : steady) {
            if (const auto it = uneven.find(lay); it != uneven.end()) {
                EXPECT_EQ(it->second, draw) << "seed " << seed << ", lay " << lay;
                ++common;
            }
        }
        EXPECT_GT(common, 40) << "seed " << seed << ": too few lays in both runs to compare";
    }
}

} // namespace
} // namespace zelk::testing
