// The run's dumps through the console, on the game scene.

#include "ConsoleGame.h"
#include "game/track/PlatformManager.h"

#include <charconv>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace zelk::testing {
namespace {

using nlohmann::json;

// The float's shortest decimal, read as a double.
double shortest(float value) {
    char text[32];
    // Without a precision, to_chars writes the fewest digits that read back as the same float. It
    // adds no terminator, so the string is cut at end.ptr.
    const auto end = std::to_chars(text, text + sizeof text, value);
    return std::stod(std::string(text, end.ptr));
}

TEST(RunDumps, FloatsPrintAsTheShortestDecimalOfTheFloat) {
    ConsoleGame game(3);
    ASSERT_EQ(game.run("frames 1\nclick CloseTut\nframes 1\nclick BeginGame\nseconds 2\n"
                       "dump player\ndump generator\ndump camera\n"),
              0)
        << game.err.str();
    // The three dumps come back in the order the script asked for them: 0 is the player, 1 the
    // generator and 2 the camera. Case::dump below indexes this list.
    const std::vector<json> dumps = game.printed();
    ASSERT_EQ(dumps.size(), 3u);
    struct Case {
        std::size_t dump;
        const char* field;
        double printed; // 1.2f widened to a double would be 1.2000000476837158
    };
    const Case cases[] = {
        {0, "JumpXZVal", 1.2},  {0, "LevelUpValue", 0.07}, {0, "GlobalFixedDeltaTime", 0.02},
        {0, "speed", 4.6},      {1, "FirstUp", 0.6},       {1, "SecondHigh", 0.65},
        {1, "FourthHigh", 0.9},
    };
    // The comparison is exact, with no tolerance: a float that had been widened to double before
    // printing would differ from its literal here.
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(cases)));
        EXPECT_EQ(dumps[c.dump][c.field], c.printed) << c.field;
    }
    // Every real of the dumps is the float's own shortest decimal, vectors included.
    const PlayerController& p = game.player();
    // No frame runs after the dumps, so the live player still holds the values that were printed
    // and can be compared exactly.
    EXPECT_EQ(dumps[0]["position"][0], shortest(p.jibunXform->position().x));
    EXPECT_EQ(dumps[0]["energy"], shortest(p.energy()));
}

TEST(RunDumps, PlatformsAndRunNameEveryPoolByItsObject) {
    ConsoleGame game(3);
    ASSERT_EQ(game.run("frames 1\nclick CloseTut\nframes 1\nclick BeginGame\nseconds 2\n"
                       "dump platforms\ndump run\n"),
              0)
        << game.err.str();
    const std::vector<json> dumps = game.printed();
    ASSERT_EQ(dumps.size(), 2u);
    const std::vector<std::string> pools = {
        "BasicPlatformJumpDownPooler", "BasicPlatformJumpPooler",
        "BasicPlatformPUPooler",       "BasicPlatformPooler",
        "BasicPlatformTurnLeftPooler", "BasicPlatformTurnRightPooler",
        "ChargingPlatformPooler",      "FakePlatformTurnLeftPooler",
        "FakePlatformTurnRightPooler", "SideMovingPlatformPooler",
        "SpikePlatformPooler"};
    // Both dumps carry the pool counts, and each must list the same pools.
    for (const json& copies : {dumps[0]["poolCopies"], dumps[1]["poolCopies"]}) {
        std::vector<std::string> names;
        for (const auto& [name, count] : copies.items()) {
            names.push_back(name);
            EXPECT_GT(count.get<int>(), 0) << name;
        }
        // A json object iterates its keys in byte order, so the expected list must be sorted that
        // way too: BasicPlatformPUPooler stands before BasicPlatformPooler because 'U' sorts
        // before 'o'.
        EXPECT_EQ(names, pools);
    }
    // The active copies come pool by pool, in the generator's order of its pools.
    const json& active = dumps[0]["active"];
    // Checked first, since active[0] on an empty const array would be undefined behaviour.
    ASSERT_FALSE(active.empty());
    EXPECT_EQ(active[0]["pool"], "BasicPlatformPooler");
    for (const json& copy : active) {
        EXPECT_TRUE(dumps[0]["poolCopies"].contains(copy["pool"])) << copy;
    }
}

// `dump hash` folds the player's and the generator's dumps as text: the text must tell apart
// floats one bit apart.
TEST(RunDumps, TheHashSeesAFloatOfThePlayerOrTheGeneratorChangeByOneBit) {
    struct Case {
        const char* part;
        void (*apply)(ConsoleGame&);
    };
    const Case cases[] = {
        {"player",
         [](ConsoleGame& g) {
             float& speed = g.player().speed;
             // One step up to the neighbouring float, the smallest change speed can show. A dump
             // rounded to a few digits would print both values alike.
             speed = std::nextafter(speed, std::numeric_limits<float>::infinity());
         }},
        {"generator",
         [](ConsoleGame& g) {
             float& bound = g.player().thePlatformManager->ThirdLow;
             bound = std::nextafter(bound, 0.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        ConsoleGame game(3);
        ASSERT_EQ(game.run("frames 1\nclick CloseTut\nframes 1\nclick BeginGame\nseconds 2\n"
                           "dump hash\n"),
                  0);
        // No frame runs between the two hashes, so the change made here is the only difference
        // between them.
        c.apply(game);
        ASSERT_EQ(game.run("dump hash\n"), 0);
        const std::vector<json> hashes = game.printed();
        ASSERT_EQ(hashes.size(), 2u);
        EXPECT_NE(hashes[0]["hash"], hashes[1]["hash"]);
        for (const auto& [part, value] : hashes[0]["parts"].items()) {
            // Checks both directions: the changed part must differ and each other part must stay
            // equal, so a float that leaked into a second part fails as well.
            EXPECT_EQ(value != hashes[1]["parts"][part], part == c.part) << part;
        }
    }
}

} // namespace
} // namespace zelk::testing
