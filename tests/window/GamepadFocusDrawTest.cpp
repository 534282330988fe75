// The focus a gamepad moves is drawn: a ring around the focused button, in the real window
// with the game's scene, and none while no pad is in use. Needs a display like WindowInProcess
// (WindowUnderXvfb runs it under Xvfb).

#include "PngImage.h"
#include "frontend/sdl/GameWindow.h"
#include "frontend/sdl/WindowApp.h"
#include "frontend/sdl/ui/Letterbox.h"
#include "menus/MenuFixture.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

class WindowInProcessFocus : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            GTEST_SKIP() << "no X display here; WindowUnderXvfb runs these under Xvfb";
        }
        game.load();
        std::string error;
        driver = zelk::window::openWindowFrameDriver(game.world, {}, error);
        ASSERT_TRUE(driver) << error;
    }
    void TearDown() override {
        if (pad) {
            SDL_JoystickClose(pad);
            SDL_JoystickDetachVirtual(padIndex);
        }
    }
    // The driver runs scripted frames, which leave pads alone: their events go to the mapper
    // here, as the interactive loop hands them over.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            SDL_JoystickUpdate();
            SDL_Event event;
            zelk::window::SurfaceSize size;
            driver->window().window().windowSize(size.windowWidth, size.windowHeight);
            driver->window().window().drawableSize(size.drawableWidth, size.drawableHeight);
            while (SDL_PollEvent(&event)) {
                driver->window().input().handle(event, size);
            }
            driver->runFrame(1.0f / 60);
        }
    }
    void press(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(pad, button, 1);
        frames(1);
        SDL_JoystickSetVirtualButton(pad, button, 0);
        frames(2);
    }
    PngImage shot(const std::string& name) {
        std::string error;
        const auto path = folder / name;
        EXPECT_TRUE(driver->screenshot(path.string(), error)) << error;
        return PngImage::load(path);
    }
    // The pixel in the middle of the ring's bright band, left of the button's middle.
    Rgb ringLeftOf(const PngImage& image, std::string_view action) {
        const engine::UiElement* button = game.world.ui().findShownButton(action);
        EXPECT_TRUE(button) << action;
        if (!button) {
            return {};
        }
        const engine::UiRect r = button->absoluteRect();
        const auto box = zelk::window::Letterbox::fit(image.width, image.height);
        const auto at = box.toPixels(r.x - 16, r.y + r.h / 2); // 10 gap + half the 12 band
        return image.at(static_cast<int>(at.x), static_cast<int>(at.y));
    }

    zelk::testing::TempDir folder;
    zelk::testing::MenuFixture game;
    std::unique_ptr<zelk::window::WindowFrameDriver> driver;
    SDL_Joystick* pad = nullptr;
    int padIndex = -1;
};

bool isRingColour(Rgb c) {
    return c.r > 230 && c.g > 200 && c.g < 235 && c.b < 100;
}

} // namespace

TEST_F(WindowInProcessFocus, ARingIsDrawnAroundTheButtonThePadFocuses) {
    frames(30);
    ASSERT_TRUE(game.world.ui().clickAction("CloseTut"));
    frames(30);
    padIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                         SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(padIndex, 0) << SDL_GetError();
    pad = SDL_JoystickOpen(padIndex);
    ASSERT_TRUE(pad);
    frames(2);
    ASSERT_EQ(driver->window().input().gamepads().count(), 1);

    const PngImage before = shot("focus-none.png");
    EXPECT_FALSE(isRingColour(ringLeftOf(before, "BeginGame"))) << "no ring before the pad is used";

    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    const PngImage shop = shot("focus-shop.png");
    EXPECT_TRUE(isRingColour(ringLeftOf(shop, "OpenTotalThemeMastah")));
    EXPECT_FALSE(isRingColour(ringLeftOf(shop, "BeginGame")));

    press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    const PngImage play = shot("focus-play.png");
    EXPECT_TRUE(isRingColour(ringLeftOf(play, "BeginGame")));
}
