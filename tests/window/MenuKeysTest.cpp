// The keyboard alone through the game's own menus, as the input mapper gets the keys from SDL:
// Enter clicks the focused button (the screen's main one at first), the arrows and Tab move the
// focus, Enter holds during a run, and F11 and Alt+Enter ask for fullscreen. Needs no display.

#include "frontend/sdl/input/InputMapper.h"
#include "menus/MenuFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using zelk::window::InputMapper;
using zelk::window::WindowRequest;

class MenuKeys : public ::testing::Test {
protected:
    void SetUp() override { game.load(); }

    WindowRequest press(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        const WindowRequest request = input.handle(e, size);
        e.type = SDL_KEYUP;
        input.handle(e, size);
        game.frames(5);
        return request;
    }
    bool shown(std::string_view name) {
        for (const auto& o : game.world.objects()) {
            if (o->name() == name) {
                return o->activeInHierarchy();
            }
        }
        return false;
    }
    std::string_view focused() {
        const engine::UiElement* e = input.focusedButton();
        return e ? e->action : std::string_view("(none)");
    }

    zelk::testing::MenuFixture game;
    InputMapper input{game.world};
    zelk::window::SurfaceSize size{540, 960, 540, 960};
};

} // namespace

TEST_F(MenuKeys, EnterArrowsAndTabWalkTheMenusAndStartARun) {
    EXPECT_EQ(focused(), "(none)") << "no focus is drawn before a menu key is pressed";
    press(SDLK_RETURN); // the tutorial's one button
    EXPECT_FALSE(shown("TutorialCanvas"));

    EXPECT_EQ(focused(), "BeginGame") << "PLAY is the start screen's main button";
    press(SDLK_DOWN);
    EXPECT_EQ(focused(), "OpenTotalThemeMastah");
    press(SDLK_TAB, KMOD_LSHIFT);
    EXPECT_EQ(focused(), "OnAchievementClick") << "Shift+Tab steps back in reading order";
    press(SDLK_TAB);
    EXPECT_EQ(focused(), "OpenTotalThemeMastah");
    // Round from the last button to the first and back again.
    std::string_view first = focused();
    int steps = 0;
    do {
        press(SDLK_TAB);
        ++steps;
    } while (focused() != first && steps < 50);
    EXPECT_EQ(focused(), first) << "Tab comes round again";
    EXPECT_GT(steps, 3);

    press(SDLK_UP);
    EXPECT_EQ(focused(), "BeginGame");
    press(SDLK_RETURN);
    game.frames(60); // the run starts a moment after PLAY
    ASSERT_TRUE(game.player().beginGame) << "Enter on PLAY started a run";
    EXPECT_EQ(focused(), "(none)") << "a run shows no focus";

    // In the run Enter is the hold control again.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RETURN;
    input.handle(e, size);
    game.frames(3);
    EXPECT_TRUE(game.player().holdingDown);
    e.type = SDL_KEYUP;
    input.handle(e, size);
    game.frames(3);
    EXPECT_FALSE(game.player().holdingDown);
}

TEST_F(MenuKeys, F11AndAltEnterToggleFullscreenAndHoldNothing) {
    EXPECT_EQ(press(SDLK_F11), WindowRequest::ToggleFullscreen);
    EXPECT_EQ(press(SDLK_RETURN, KMOD_LALT), WindowRequest::ToggleFullscreen);
    EXPECT_EQ(press(SDLK_KP_ENTER, KMOD_RALT), WindowRequest::ToggleFullscreen);
    EXPECT_TRUE(shown("TutorialCanvas")) << "Alt+Enter clicked nothing";
    EXPECT_EQ(press(SDLK_RETURN), WindowRequest::None);
}
