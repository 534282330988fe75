// The window tests on a private X server: when no display is there, the tests that need one
// are run again in a child process under xvfb-run. And the game binary itself, started in its
// window on a script: a run, a few seconds of autoplay, the pause menu and a screenshot.

#include "PngImage.h"
#include "frontend/sdl/input/InputMapper.h"
#include "frontend/sdl/ui/Letterbox.h"
#include "menus/MenuFixture.h"
#include "support/ShellCommand.h"
#include "support/TempDir.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

bool haveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

using zelk::testing::quoted;
using Result = zelk::testing::ShellResult;

Result run(const std::string& command) {
    return zelk::testing::runShell(command);
}

// xvfb-run, installing it through the project's installer if it is missing; empty when it
// cannot be had.
std::string xvfbRun() {
    if (run("command -v xvfb-run").status != 0) {
        run(quoted(std::string(ZELK_SOURCE_DIR) + "/scripts/install-deps.sh"));
    }
    return run("command -v xvfb-run").status == 0 ? "xvfb-run -a -s '-screen 0 1280x1024x24'" : "";
}

// The children that open the window load Mesa and D-Bus, which keep some allocations for the
// life of the process and are unloaded before LeakSanitizer looks, so their reports cannot be
// suppressed by library name. Leak checking of our own code runs in the tests without GL.
std::string childEnvironment() {
#if defined(__SANITIZE_ADDRESS__)
    return "LSAN_OPTIONS=detect_leaks=0 ";
#else
    return "";
#endif
}

bool xServerFailed(const std::string& output) {
    return output.find("Xvfb failed to start") != std::string::npos ||
           output.find("no display available") != std::string::npos;
}

} // namespace

TEST(WindowUnderXvfb, TheInProcessWindowTestsPassOnAPrivateXServer) {
    if (haveDisplay()) {
        GTEST_SKIP() << "a display is here, so WindowInProcess ran on it directly";
    }
    const std::string xvfb = xvfbRun();
    if (xvfb.empty()) {
        GTEST_SKIP()
            << "xvfb-run is not installed and scripts/install-deps.sh could not install it";
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const Result r =
        run(childEnvironment() + xvfb + " " + quoted(self) + " --gtest_filter='*WindowInProcess*'");
    if (xServerFailed(r.output)) {
        GTEST_SKIP() << "no X server could be started:\n" << r.output;
    }
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("SKIPPED"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("[  PASSED  ]"), std::string::npos) << r.output;
}

TEST(WindowSmoke, TheGameBinaryRunsAScriptInItsWindowAndScreenshotsThePauseMenu) {
    std::string prefix;
    if (!haveDisplay()) {
        prefix = xvfbRun();
        if (prefix.empty()) {
            GTEST_SKIP() << "no display, and xvfb-run is not installed and could not be installed";
        }
        prefix += " ";
    }
    const zelk::testing::TempDir dir;
    std::filesystem::create_directories(dir / "data");
    const std::string game = childEnvironment() + prefix + quoted(ZELK_BINARY) +
                             " --seed 3 --offline --data-dir " + quoted((dir / "data").string()) +
                             " --script ";

    const auto picture = dir / "pause.png";
    // A fresh data folder: the tutorial covers the start screen until it is closed.
    const std::string script = "frames 30\nclick CloseTut\nframes 1\nclick BeginGame\n"
                               "autoplay on\nseconds 3\nclick " +
                               std::string(zelk::window::pauseButtonAction) +
                               "\nseconds 1\nscreenshot " + picture.string() + "\ndump objects\n";
    const Result r = run(game + quoted(dir.write("smoke.txt", script).string()));
    if (xServerFailed(r.output)) {
        GTEST_SKIP() << "no X server could be started:\n" << r.output;
    }
    ASSERT_EQ(r.status, 0) << script << r.output;

    const PngImage image = PngImage::load(picture);
    ASSERT_GT(image.width, 0) << "no picture written:\n" << r.output;
    EXPECT_GT(image.distinctColours(), 100) << "the picture is nearly blank";

    // The game says the pause window is open...
    bool windowShown = false;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
        const auto objects = nlohmann::json::parse(line, nullptr, false);
        if (objects.is_array()) {
            for (const auto& o : objects) {
                windowShown |= o.value("name", "") == "MenuMastah" && o.value("active", false);
            }
        }
    }
    ASSERT_TRUE(windowShown) << r.output;

    // ...and its pixels are where the scene's UI model puts it, in its colour: near its bottom
    // edge, below its buttons. The model comes from the same scene built here.
    zelk::testing::MenuFixture scene;
    scene.load();
    const engine::UiElement* window = nullptr;
    for (const auto& o : scene.world.objects()) {
        if (o->name() == "MenuMastah") {
            window = o->ui();
        }
    }
    ASSERT_TRUE(window);
    const engine::UiRect rect = window->absoluteRect();
    const auto box = zelk::window::Letterbox::fit(image.width, image.height);
    const auto at = box.toPixels(rect.x + rect.w * 0.5f, rect.y + rect.h * 0.96f);
    const Rgb px = image.at(static_cast<int>(at.x), static_cast<int>(at.y));
    const engine::Colour c = window->colour;
    const float tolerance = 3 + (1 - c.a) * 255; // what shows through a nearly opaque window
    EXPECT_NEAR(px.r, c.r * 255, tolerance);
    EXPECT_NEAR(px.g, c.g * 255, tolerance);
    EXPECT_NEAR(px.b, c.b * 255, tolerance);
}
