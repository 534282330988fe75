// The keyboard on the desktop, on the game's own scene: Space or Enter plays from the start
// screen, Escape pauses a run and resumes it from the pause menu, and Space or Enter restarts
// from the game-over panel once its figures show (not while it slides in).
#include "frontend/sdl/input/InputMapper.h"
#include "menus/MenuFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using zelk::window::InputMapper;
using zelk::window::WindowRequest;

SDL_Event key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    return e;
}

struct Keyboard : zelk::testing::MenuFixture {
    Keyboard() {
        plain.values["TutieDone"] = 1;
        load();
        frames(5);
    }
    WindowRequest tap(SDL_Keycode sym) {
        const WindowRequest request = input.handle(key(SDL_KEYDOWN, sym), size);
        frame();
        input.handle(key(SDL_KEYUP, sym), size);
        frame();
        return request;
    }
    InputMapper input{world};
    zelk::window::SurfaceSize size{540, 960, 540, 960};
};

TEST(KeyboardTest, SpaceOrEnterPlaysEscapePausesAndResumesAndRestartsOnceTheFiguresShow) {
    for (const SDL_Keycode go : {SDLK_SPACE, SDLK_RETURN}) {
        Keyboard f;
        EXPECT_EQ(f.tap(go), WindowRequest::None);
        f.frames(60);
        ASSERT_TRUE(f.player().beginGame) << "the start screen's PLAY";

        EXPECT_EQ(f.tap(SDLK_ESCAPE), WindowRequest::None);
        f.frames(30);
        ASSERT_TRUE(f.shown(f.lm().MenuMastah)) << "Escape pauses";
        EXPECT_EQ(f.tap(SDLK_ESCAPE), WindowRequest::None);
        f.frames(60);
        EXPECT_FALSE(f.shown(f.lm().MenuMastah)) << "Escape in the pause menu resumes";
        EXPECT_FLOAT_EQ(f.world.time().timeScale, 1);

        int n = 0;
        while (f.player().alive && n++ < 3000) {
            f.frame();
        }
        ASSERT_FALSE(f.player().alive);
        const auto loads = f.world.sceneLoads();
        f.frames(10); // 0.2 s: the window is still sliding in
        f.tap(go);
        EXPECT_EQ(f.world.sceneLoads(), loads) << "no restart before the figures show";
        f.frames(30);
        f.tap(go);
        EXPECT_EQ(f.world.sceneLoads(), loads + 1) << "restarted from the game-over panel";
    }
}

TEST(KeyboardTest, EscapeOnTheStartScreenLeavesEvenWithThePauseButtonShown) {
    Keyboard f;
    ASSERT_TRUE(f.shown(f.lm().PauseButton));
    EXPECT_EQ(f.tap(SDLK_ESCAPE), WindowRequest::Quit);
}

} // namespace
