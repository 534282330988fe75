// A gamepad as SDL reports it, from SDL's virtual joystick: plugged in, its buttons, trigger
// and D-pad handed to the input mapper, pulled out. Runs on the game's own scene, whose menus
// the D-pad walks. Needs no display.

#include "frontend/sdl/input/InputMapper.h"
#include "menus/MenuFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using zelk::window::InputMapper;
using zelk::window::WindowRequest;

// SDL's game controllers for the test's life; made first, so it goes last.
struct SdlControllers {
    SdlControllers() {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ok = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }
    ~SdlControllers() {
        if (ok) {
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        }
    }
    bool ok = false;
};

class Gamepad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sdl.ok) << SDL_GetError();
        game.load();
    }
    void TearDown() override { unplug(); }

    void plugIn() {
        const int index =
            SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        pad = SDL_JoystickOpen(index);
        ASSERT_TRUE(pad) << SDL_GetError();
        padIndex = index;
        poll();
    }
    void unplug() {
        if (pad) {
            SDL_JoystickClose(pad);
            SDL_JoystickDetachVirtual(padIndex);
            pad = nullptr;
            poll();
        }
    }
    // What SDL has for the mapper now; true when something asked to leave the game.
    bool poll() {
        SDL_JoystickUpdate();
        bool quit = false;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            quit |= input.handle(event, size) == WindowRequest::Quit;
        }
        return quit;
    }
    bool button(SDL_GameControllerButton which, bool down) {
        SDL_JoystickSetVirtualButton(pad, which, down ? 1 : 0);
        return poll();
    }
    // Pressed and let go, then one frame for the click to land.
    bool tap(SDL_GameControllerButton which) {
        const bool quit = button(which, true) | button(which, false);
        game.frame();
        return quit;
    }
    std::string_view focused() {
        const engine::UiElement* e = input.focusedButton();
        return e ? e->action : std::string_view("(none)");
    }
    bool shown(std::string_view name) {
        for (const auto& o : game.world.objects()) {
            if (o->name() == name) {
                return o->activeInHierarchy();
            }
        }
        return false;
    }

    SdlControllers sdl;
    zelk::testing::MenuFixture game;
    InputMapper input{game.world};
    zelk::window::SurfaceSize size{540, 960, 540, 960};
    SDL_Joystick* pad = nullptr;
    int padIndex = -1;
};

} // namespace

TEST_F(Gamepad, PluggedInItWalksTheMenusWithTheDpadAndAAndBIsBack) {
    plugIn();
    ASSERT_EQ(input.gamepads().count(), 1);
    EXPECT_EQ(focused(), "(none)") << "no focus is drawn before the pad is used";

    // The tutorial covers the start screen: its one button has the focus, and A closes it.
    tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(focused(), "CloseTut");
    tap(SDL_CONTROLLER_BUTTON_A);
    game.frames(5);
    EXPECT_FALSE(shown("TutorialCanvas"));

    // The start screen: PLAY is its main button; down goes to the shop button below it.
    EXPECT_EQ(focused(), "BeginGame");
    tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(focused(), "OpenTotalThemeMastah");
    tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(focused(), "OnAchievementClick");
    tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    tap(SDL_CONTROLLER_BUTTON_A);
    game.frames(5);
    EXPECT_TRUE(shown("TotalThemesMastah")) << "A opened the shop";
    EXPECT_FALSE(tap(SDL_CONTROLLER_BUTTON_B)) << "back closes the shop, it does not quit";
    game.frames(5);
    EXPECT_FALSE(shown("TotalThemesMastah"));

    // Back on the start screen leaves the game.
    EXPECT_TRUE(tap(SDL_CONTROLLER_BUTTON_B));
}

TEST_F(Gamepad, AAndTheRightTriggerHoldInARunStartPausesAndAResumes) {
    plugIn();
    ASSERT_TRUE(game.click("CloseTut"));
    ASSERT_TRUE(game.click("BeginGame"));
    game.frames(100); // the run starts a second after the press
    ASSERT_TRUE(game.shown(game.lm().PauseButton)) << "the run is on";
    EXPECT_EQ(focused(), "(none)") << "no focus over a run";

    button(SDL_CONTROLLER_BUTTON_A, true);
    game.frame();
    EXPECT_TRUE(game.player().holdingDown);
    tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN); // the D-pad does nothing in a run
    EXPECT_TRUE(game.player().holdingDown);
    button(SDL_CONTROLLER_BUTTON_A, false);
    game.frame();
    EXPECT_FALSE(game.player().holdingDown);

    // The trigger holds past half way and lets go below a quarter. A virtual pad's trigger
    // reads 0 at the joystick axis' low end and full at its high end.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 8000);
    poll();
    game.frame();
    EXPECT_TRUE(game.player().holdingDown);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -10000);
    poll();
    game.frame();
    EXPECT_TRUE(game.player().holdingDown) << "between the thresholds it stays held";
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    poll();
    game.frame();
    EXPECT_FALSE(game.player().holdingDown);

    // Start opens the pause menu; its focus is on RESUME, and A resumes.
    tap(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(shown("MenuMastah"));
    EXPECT_FLOAT_EQ(game.world.time().timeScale, 0.0001f);
    for (int n = 0; n < 30; ++n) { // the window slides in; its buttons count once on screen
        game.frame();
    }
    EXPECT_EQ(focused(), "CloseMenuMastah");
    EXPECT_FALSE(tap(SDL_CONTROLLER_BUTTON_B)) << "back never leaves a paused run";
    EXPECT_TRUE(shown("MenuMastah")) << "nor resumes it";
    tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_GE(game.world.time().timeScale, 0.1f) << "resuming";
    EXPECT_LT(game.world.time().timeScale, 1.0f) << "resuming";
}

TEST_F(Gamepad, PullingItOutWhileHoldingLetsGoAndAnotherPadPlaysOn) {
    plugIn();
    ASSERT_TRUE(game.click("CloseTut"));
    ASSERT_TRUE(game.click("BeginGame"));
    game.frames(100);
    button(SDL_CONTROLLER_BUTTON_A, true);
    game.frame();
    ASSERT_TRUE(game.player().holdingDown);
    unplug();
    game.frame();
    EXPECT_EQ(input.gamepads().count(), 0);
    EXPECT_FALSE(game.player().holdingDown) << "pulled out while holding: let go";

    plugIn(); // plugged in again mid-run
    ASSERT_EQ(input.gamepads().count(), 1);
    button(SDL_CONTROLLER_BUTTON_A, true);
    game.frame();
    EXPECT_TRUE(game.player().holdingDown);
    button(SDL_CONTROLLER_BUTTON_A, false);
}
