// Where the window goes on a screen: the arithmetic for a table of screens, and the game's real
// window on a 1366 x 768 screen with a window manager (desktop-screen.sh, under Xvfb).

#include "frontend/sdl/system/ScreenFit.h"

#include "support/ShellCommand.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using zelk::window::fitOnScreen;
using zelk::window::FrameBorders;
using zelk::window::ScreenRect;

// Each case gives a wanted content rectangle, the usable screen area and the frame's thickness.
// The expected rectangle is the content alone, so the borders must fit around it. Shrinking case:
// 768 - 20 - 5 leaves 743 rows, and 743 * 540 / 960 gives 417 columns after truncation.
TEST(ScreenFit, TheWindowAndItsFrameLandOnTheUsableArea) {
    const FrameBorders frame{20, 1, 5, 1};
    struct Case {
        const char* what;
        ScreenRect wanted, usable;
        FrameBorders borders;
        bool centre;
        ScreenRect expected;
    };
    // Centring counts the frame too: in the first case (1366 - 417 - 2) / 2 is 473, and the left
    // border of 1 makes x 474. In the last case 320 rows cannot fit in 240, so y stays at 20
    // instead of going negative.
    const Case cases[] = {
        {"a tall window on a laptop: shrunk to the height, shape kept, centred",
         {0, 0, 540, 960},
         {0, 0, 1366, 768},
         frame,
         true,
         {474, 20, 417, 743}},
        {"a panel at the top: below it",
         {0, 0, 540, 960},
         {0, 32, 1366, 736},
         frame,
         true,
         {483, 52, 399, 711}},
        {"room enough: as asked, centred",
         {0, 0, 540, 960},
         {0, 0, 1920, 1080},
         frame,
         true,
         {690, 67, 540, 960}},
        {"a kept place that fits stays",
         {100, 80, 360, 640},
         {0, 0, 1366, 768},
         frame,
         false,
         {100, 80, 360, 640}},
        {"hanging off the bottom right: moved in",
         {1200, 500, 360, 640},
         {0, 0, 1366, 768},
         frame,
         false,
         {1005, 123, 360, 640}},
        {"title bar above the top: moved down",
         {100, -76, 360, 640},
         {0, 0, 1366, 768},
         frame,
         false,
         {100, 20, 360, 640}},
        {"a second screen to the left",
         {-900, 10, 540, 960},
         {-1280, 0, 1280, 1024},
         frame,
         false,
         {-900, 20, 540, 960}},
        {"a screen smaller than the minimum: the minimum, its title bar on screen",
         {0, 0, 540, 960},
         {0, 0, 320, 240},
         frame,
         true,
         {70, 20, 180, 320}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last two arguments are the smallest width and height, which win over fitting the
        // screen.
        EXPECT_EQ(fitOnScreen(c.wanted, c.usable, c.borders, c.centre, 180, 320), c.expected)
            << c.what;
    }
}

TEST(DesktopScreen, TheWindowFitsALaptopScreenAndKeepsItsPlaceOverThreeLaunches) {
    using zelk::testing::quoted;
    // The installer's own result is ignored; the script's status below decides between skip, pass
    // and failure.
    if (zelk::testing::runShell("command -v openbox xdotool Xvfb xwininfo xprop").status != 0) {
        zelk::testing::runShell(quoted(std::string(ZELK_SOURCE_DIR) + "/scripts/install-deps.sh"));
    }
    const zelk::testing::TempDir dir;
    const auto r = zelk::testing::runShell(
        quoted(std::string(ZELK_SOURCE_DIR) + "/tests/window/desktop-screen.sh") + " " +
        quoted(ZELK_BINARY) + " " + quoted(dir.path().string()));
    // This must come before the status check, or a skip with status 77 would count as a failure.
    if (r.status == 77 || r.output.starts_with("SKIP")) {
        GTEST_SKIP() << r.output;
    }
    EXPECT_EQ(r.status, 0) << r.output;
}
