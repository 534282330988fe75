// The same seed, script and build give the same game, bit for bit; and what the game decides
// in fixed steps does not depend on the frame rate.

#include "support/RunProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelk::testing {
namespace {

using nlohmann::json;

// Through the menus as a player goes, then the built-in player for a minute.
const std::string autoplayMinute = "frames 1\nclick CloseTut\nframes 1\nclick BeginGame\n"
                                   "autoplay on\nseconds 60\ndump hash\ndump run\n";

std::vector<json> runScript(const std::string& script, std::uint64_t seed) {
    testing::TempDir scratch;
    const auto result = testing::runScriptIn(scratch, script, seed, {"--check-invariants"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.jsonLines();
}

TEST(Determinism, ASeededAutoplayMinuteHashesTheSameInTwoProcesses) {
    const auto first = runScript(autoplayMinute, 11);
    const auto second = runScript(autoplayMinute, 11);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(first[0], second[0]); // every part, so a difference names the part
    EXPECT_EQ(first[1], second[1]);
    EXPECT_GT(first[1]["platformsLaid"].get<int>(), 12) << "the run did not get going";

    // The hash sees the game: another seed lays another track.
    const auto other = runScript(autoplayMinute, 12);
    ASSERT_EQ(other.size(), 2u);
    EXPECT_NE(other[0]["parts"]["generator"], first[0]["parts"]["generator"]);
    EXPECT_NE(other[0]["hash"], first[0]["hash"]);
}

// What the game decides in fixed steps agrees at 30, 60 and 120 frames per second: the
// fixed-step count at a given game time, and the level (the level bar advances only in fixed
// steps). Timed waits resume at frame boundaries, so the moment a run starts or ends moves by
// up to a frame; the samples are taken while the cube of every run is still sliding.
TEST(Determinism, FixedStepResultsDoNotDependOnTheFrameLength) {
    const char* lengths[] = {"1/30", "1/60", "1/120"};
    std::vector<std::vector<json>> byLength;
    for (const char* length : lengths) {
        std::string script =
            std::string("frame-length ") + length + "\n" +
            "seconds 0.1\nclick CloseTut\nseconds 0.1\nclick BeginGame\nseconds 0.9\n";
        for (int s = 0; s < 6; ++s) {
            script += "seconds 0.5\ndump time\ndump run\n";
        }
        // No start press at all: a minute of the generator on its own.
        script += "reload\nseconds 60\ndump generator\n";
        const auto lines = runScript(script, 5);
        ASSERT_EQ(lines.size(), 13u) << length;
        std::vector<json> samples;
        for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
            ASSERT_TRUE(lines[i + 1]["alive"].get<bool>()) << length << " sample " << i / 2;
            samples.push_back({lines[i]["fixedSteps"], lines[i + 1]["level"]});
        }
        samples.push_back(lines.back());
        byLength.push_back(samples);
    }
    EXPECT_EQ(byLength[0][0][0], 80) << "1.6 s of fixed steps of 0.02 s";
    for (std::size_t n = 1; n < byLength.size(); ++n) {
        for (std::size_t i = 0; i < byLength[0].size(); ++i) {
            EXPECT_EQ(byLength[n][i], byLength[0][i]) << lengths[n] << " at sample " << i;
        }
    }
}

} // namespace
} // namespace zelk::testing
