// Found by the random-input test: the resume ramp raised the time scale past 1 and ran the
// next frame faster than play before setting it back to exactly 1.

#include "menus/MenuFixture.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

TEST(ResumeRamp, TheTimeScaleNeverGoesAboveOneOnTheWayBack) {
    struct Case {
        float frameLength;
        int resumes; // two quick resumes run two ramps at once
    };
    const Case cases[] = {{0.02f, 1}, {0.1f, 1}, {0.3f, 1}, {0.02f, 2}, {0.05f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frameLength) + " s, " + std::to_string(c.resumes) +
                     " resumes");
        testing::MenuFixture f;
        f.plain.values["TutieDone"] = 1;
        f.load();
        ASSERT_TRUE(f.click("BeginGame"));
        f.frames(60);
        ASSERT_TRUE(f.click("OpenMenuMastah"));
        f.frames(25); // the window slides in before its resume can be pressed
        for (int r = 0; r < c.resumes; ++r) {
            ASSERT_TRUE(f.click("CloseMenuMastah"));
        }
        for (int n = 0; n < 40; ++n) {
            f.frame(c.frameLength);
            // (A long frame may let the run end meanwhile: the game-over menu's 0.0001.)
            ASSERT_LE(f.world.time().timeScale, 1.0f) << "frame " << n;
        }
    }
}

} // namespace
} // namespace zelk::testing
