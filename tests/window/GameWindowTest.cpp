// The game scene itself, with its menus, in the window: the start screen, a run played by
// the autoplay player and the pause menu, drawn through the real renderer. Needs a display like
// WindowInProcess (the launcher in WindowSmokeTest runs it under Xvfb).

#include "frontend/sdl/GameWindow.h"

#include "PngImage.h"
#include "builtinplayer/Autoplay.h"
#include "frontend/headless/HeadlessFrameDriver.h"
#include "frontend/sdl/WindowApp.h"
#include "frontend/sdl/input/InputMapper.h"
#include "frontend/sdl/ui/Letterbox.h"
#include "menus/MenuFixture.h"
#include "support/TempDir.h"

#include <GLES3/gl3.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// The fixture loads the game with its menus and opens a real window driver on its world. Tests
// press buttons by action name through the UI model, let frames pass with seconds() and then judge
// screenshots or driver statistics. Autoplay is consulted before each frame but is only switched
// on once a run has begun. The last test plays the same script through a headless driver and
// compares the two worlds.
class WindowInProcessGame : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            // A skipped test leaves the driver null, but its body does not run.
            GTEST_SKIP() << "no X display here; WindowUnderXvfb runs these under Xvfb";
        }
        game.load();
        std::string error;
        driver = zelk::window::openWindowFrameDriver(game.world, {}, error);
        ASSERT_TRUE(driver) << error;
    }
    void seconds(float s) {
        // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not
        // lose one: 1.5 seconds give 90 frames and 0.1 gives 6.
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) {
            // The player has to act before the frame that is to see its input.
            autoplay.beforeFrame();
            driver->runFrame(1.0f / 60);
        }
    }
    PngImage shot(const std::string& name) {
        std::string error;
        const auto path = folder / name;
        // The ASSERT macros return without a value and cannot be used in a function that returns
        // an image, so loading is tried even after a failed screenshot.
        EXPECT_TRUE(driver->screenshot(path.string(), error)) << error;
        return PngImage::load(path);
    }

    zelk::testing::TempDir folder; // the screenshots
    zelk::testing::MenuFixture game;
    zelk::autoplay::Autoplay autoplay{game.world};
    // Declared last and so destroyed first, while the world it draws still exists.
    std::unique_ptr<zelk::window::WindowFrameDriver> driver;
};

} // namespace

TEST_F(WindowInProcessGame, TheStartScreenAndARunAreDrawnWithABoundedNumberOfDrawCalls) {
    seconds(1);
    // An empty window would show a single colour or very few, so the count tells whether a picture
    // was drawn without comparing it to a stored image.
    EXPECT_GT(shot("game-tutorial.png").distinctColours(), 50);
    ASSERT_TRUE(game.world.ui().clickAction("CloseTut"));
    seconds(1);
    const PngImage start = shot("game-start.png");
    EXPECT_GT(start.distinctColours(), 100);

    ASSERT_TRUE(game.world.ui().clickAction("BeginGame"));
    autoplay.setEnabled(true);
    seconds(4);
    // More than ten mesh instances in at most eight calls is only possible when instances share
    // draw calls.
    EXPECT_LE(driver->stats().drawCalls, 8);
    EXPECT_GT(driver->stats().meshInstances, 10u);
    const PngImage run = shot("game-run.png");
    EXPECT_GT(run.distinctColours(), 100);
}

TEST_F(WindowInProcessGame, AnErrorSomeEarlierGlCallLeftDoesNotFailTheScreenshot) {
    seconds(0.1f);
    // GL keeps an error until glGetError reads it, so this one is still pending when the
    // screenshot is taken. It must not be mistaken for a failure of the screenshot itself.
    glEnable(0x7FFF); // no such capability: GL_INVALID_ENUM waits to be read
    EXPECT_GT(shot("game-after-gl-error.png").distinctColours(), 50);
}

TEST_F(WindowInProcessGame, ThePauseMenuIsDrawnWhereTheUiModelPutsIt) {
    seconds(1);
    ASSERT_TRUE(game.world.ui().clickAction("CloseTut"));
    seconds(0.1f);
    ASSERT_TRUE(game.world.ui().clickAction("BeginGame"));
    autoplay.setEnabled(true);
    seconds(3);
    ASSERT_TRUE(game.world.ui().clickAction(zelk::window::pauseButtonAction));
    seconds(1.5f); // the window slides in
    const PngImage image = shot("game-pause.png");

    const engine::UiElement* window = nullptr;
    for (const engine::UiElement* e : game.world.ui().drawList()) {
        if (e->gameObject().name() == "MenuMastah") {
            // The search runs on to the end, so the last element of that object in the draw list
            // is used.
            window = e;
        }
    }
    ASSERT_TRUE(window) << "the pause window is not shown";
    // Near its bottom edge, below its buttons: the window's own colour.
    const engine::UiRect r = window->absoluteRect();
    const auto box = zelk::window::Letterbox::fit(image.width, image.height);
    // The window's rectangle is in UI units; the letterbox fitted to the screenshot's size turns
    // the point into its pixels.
    const auto at = box.toPixels(r.x + r.w * 0.5f, r.y + r.h * 0.96f);
    const Rgb px = image.at(static_cast<int>(at.x), static_cast<int>(at.y));
    const engine::Colour c = window->colour;
    // What shows through a nearly opaque window moves the colour by at most its transparency.
    const float tolerance = 3 + (1 - c.a) * 255;
    EXPECT_NEAR(px.r, c.r * 255, tolerance);
    EXPECT_NEAR(px.g, c.g * 255, tolerance);
    EXPECT_NEAR(px.b, c.b * 255, tolerance);
}

TEST_F(WindowInProcessGame, AScriptedRunInTheWindowEndsWhereTheSameRunEndsHeadless) {
    zelk::testing::MenuFixture headless;
    headless.load();
    zelk::headless::HeadlessFrameDriver headlessDriver(headless.world);
    zelk::autoplay::Autoplay headlessAutoplay(headless.world);
    // Both runs go through this one lambda, so they get the same clicks at the same frames: 30
    // frames, 1 and then 300, each a sixtieth of a second.
    const auto play = [](engine::World& world, zelk::FrameDriver& driver,
                         zelk::autoplay::Autoplay& bot) {
        for (int i = 0; i < 30; ++i) {
            driver.runFrame(1.0f / 60);
        }
        world.ui().clickAction("CloseTut");
        driver.runFrame(1.0f / 60);
        world.ui().clickAction("BeginGame");
        bot.setEnabled(true);
        for (int i = 0; i < 300; ++i) {
            bot.beforeFrame();
            driver.runFrame(1.0f / 60);
        }
    };
    play(game.world, *driver, autoplay);
    play(headless.world, headlessDriver, headlessAutoplay);
    const engine::Vec3 a = game.world.findWithTag("Player")->position();
    const engine::Vec3 b = headless.world.findWithTag("Player")->position();
    // The positions are compared exactly, not within a tolerance: drawing must not influence the
    // simulation at all.
    EXPECT_EQ(a, b);
    EXPECT_EQ(game.world.time().fixedStepCount, headless.world.time().fixedStepCount);
    EXPECT_EQ(game.player().scoreVal, headless.player().scoreVal);
    // Two runs that never started would match as well; a score above zero shows that this one was
    // played.
    EXPECT_GT(game.player().scoreVal, 0);
}
