// The game scene itself in the window: the start screen, then a run played by the autoplay
// player, drawn through the real renderer. Needs a display like WindowInProcess (the launcher
// in WindowSmokeTest runs it under Xvfb).

#include "frontend/sdl/GameWindow.h"

#include "PngImage.h"
#include "frontend/headless/Autoplay.h"
#include "frontend/sdl/WindowApp.h"
#include "frontend/sdl/input/InputMapper.h"
#include "frontend/sdl/ui/Letterbox.h"
#include "run/RunFixture.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

std::filesystem::path scratch(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / "zelk-window-tests";
    std::filesystem::create_directories(dir);
    return dir / name;
}

class WindowInProcessGame : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            GTEST_SKIP() << "no X display here; WindowUnderXvfb runs these under Xvfb";
        }
        std::string error;
        driver = zelk::window::openWindowFrameDriver(*game.world, {}, error);
        ASSERT_TRUE(driver) << error;
    }
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) {
            autoplay.beforeFrame();
            driver->runFrame(1.0f / 60);
        }
    }
    PngImage shot(const std::string& name) {
        std::string error;
        const auto path = scratch(name);
        EXPECT_TRUE(driver->screenshot(path.string(), error)) << error;
        return PngImage::load(path);
    }

    zelk::testing::GameWorld game{7};
    zelk::Autoplay autoplay{*game.world};
    std::unique_ptr<zelk::window::WindowFrameDriver> driver;
};

} // namespace

TEST_F(WindowInProcessGame, TheStartScreenAndARunAreDrawnWithABoundedNumberOfDrawCalls) {
    seconds(1);
    const PngImage start = shot("game-start.png");
    EXPECT_GT(start.distinctColours(), 100);

    ASSERT_TRUE(game.world->ui().clickAction("BeginGame"));
    autoplay.setEnabled(true);
    seconds(4);
    EXPECT_LE(driver->stats().drawCalls, 8);
    EXPECT_GT(driver->stats().meshInstances, 10u);
    const PngImage run = shot("game-run.png");
    EXPECT_GT(run.distinctColours(), 100);
}
