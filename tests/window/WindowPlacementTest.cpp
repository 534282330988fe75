// The window's place between launches: what is kept in the plain store, what is refused, and
// the real window opening where the last one was left (on a display, under Xvfb when needed).

#include "frontend/sdl/system/WindowPlacement.h"

#include "DemoScene.h"
#include "frontend/sdl/Window.h"
#include "frontend/sdl/WindowApp.h"
#include "platform/stores/MemoryPreferenceStores.h"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>

using namespace zelk::window;

TEST(WindowPlacement, IsKeptUnderItsOwnKeysAndReadBack) {
    zelk::platform::MemoryPlainStore store;
    EXPECT_FALSE(loadWindowPlacement(store)) << "a first launch has nothing kept";
    saveWindowPlacement(store, {-40, 120, 700, 1000, true});
    // One value for each field, and nothing else written to the store.
    EXPECT_EQ(store.values.size(), 5u);
    const auto kept = loadWindowPlacement(store);
    // Stops the test here, since the lines below look inside the optional.
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->x, -40) << "a window may start left of the main screen";
    EXPECT_EQ(kept->y, 120);
    EXPECT_EQ(kept->width, 700);
    EXPECT_EQ(kept->height, 1000);
    EXPECT_TRUE(kept->fullscreen);
}

TEST(WindowPlacement, WhatIsNotAWindowIsRefused) {
    struct Case {
        std::string_view key;
        int value;
    };
    for (const Case c : {Case{placement_key::width, 0}, Case{placement_key::width, 179},
                         Case{placement_key::height, -5}, Case{placement_key::height, 20000},
                         Case{placement_key::x, 2000000000}, Case{placement_key::y, -2000000000}}) {
        // Each case starts from a complete, valid placement and spoils one key, so a refusal can
        // only come from that value. The width 179 is one that is just too small, not merely
        // absurd.
        zelk::platform::MemoryPlainStore store;
        saveWindowPlacement(store, {10, 10, 540, 960, false});
        store.SetInt(c.key, c.value);
        EXPECT_FALSE(loadWindowPlacement(store)) << c.key << " " << c.value;
    }
    zelk::platform::MemoryPlainStore partial;
    saveWindowPlacement(partial, {10, 10, 540, 960, false});
    // The four values left are valid by themselves; a placement with a key missing is not filled
    // in with a default.
    partial.values.erase(std::string(placement_key::fullscreen));
    EXPECT_FALSE(loadWindowPlacement(partial)) << "all five keys or none";
}

namespace {

// Moves and resizes the window as a player would, then closes it.
class MoveThenClose : public engine::Behaviour {
public:
    // Counts updates and sets the schedule: 2 records how the window opened, 3 moves it, 60 may go
    // fullscreen, 90 quits. The recording must stay ahead of the move, or it would report the new
    // place.
    int frames = 0;
    bool goFullscreen = false;
    int openedX = 0, openedY = 0, openedWidth = 0, openedHeight = 0;
    void update() override {
        // The behaviour is given no window, so it takes the one whose GL context is current on
        // this thread.
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        if (++frames == 2) {
            SDL_GetWindowPosition(window, &openedX, &openedY);
            SDL_GetWindowSize(window, &openedWidth, &openedHeight);
        } else if (frames == 3) {
            SDL_SetWindowSize(window, 600, 900);
            SDL_SetWindowPosition(window, 70, 50);
        } else if (frames == 60 && goFullscreen) {
            // Takes the desktop's size without changing the display mode. The 600 x 900 set
            // earlier is what must still be kept afterwards.
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else if (frames == 90) {
            // Ends the game through the event queue, as closing the window does. SDL copies the
            // event, so a local one will do.
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    }
};

struct Opened {
    int code, x, y, width, height;
};

// One launch from opening to closing. The store is the only thing passed from one launch to the
// next; the world and its window are new each time.
Opened runOnce(zelk::PlainPreferenceStore& store, bool goFullscreen) {
    engine::World world;
    demo::loadDemoScene(world, 5);
    auto& mover = world.createObject("Mover").addBehaviour<MoveThenClose>();
    mover.goFullscreen = goFullscreen;
    // A high target, so the 90 frames do not take as long as they would at a normal rate.
    world.time().targetFrameRate = 1000;
    WindowOptions options;
    options.placementStore = &store;
    const int code = runWindowedGame(world, options, std::cerr);
    // The mover belongs to the world, so its numbers are copied out before the world goes.
    return {code, mover.openedX, mover.openedY, mover.openedWidth, mover.openedHeight};
}

} // namespace

TEST(WindowInProcessPlacement, TheWindowOpensWhereItWasLeftAndAsLarge) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        GTEST_SKIP() << "no X display here; WindowUnderXvfb runs these under Xvfb";
    }
    zelk::platform::MemoryPlainStore store;
    const Opened first = runOnce(store, false);
    ASSERT_EQ(first.code, 0);
    EXPECT_EQ(first.width, 540) << "a first launch opens at the default size";
    auto kept = loadWindowPlacement(store);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->width, 600);
    EXPECT_EQ(kept->height, 900);
    EXPECT_EQ(kept->x, 70);
    EXPECT_EQ(kept->y, 50);
    EXPECT_FALSE(kept->fullscreen);

    // The next launch opens there (it moves nothing before frame 3), then goes fullscreen: the
    // size kept is still the window's own.
    store.SetInt(placement_key::x, 90);
    // The last run left 70 and the store now says 90, so opening at 90 proves that the place was
    // read from the store.
    const Opened second = runOnce(store, true);
    ASSERT_EQ(second.code, 0);
    EXPECT_EQ(second.x, 90);
    EXPECT_EQ(second.y, 50);
    EXPECT_EQ(second.width, 600);
    EXPECT_EQ(second.height, 900);
    kept = loadWindowPlacement(store);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->fullscreen);
    // The window's own width, not the desktop's, although it was fullscreen when it closed.
    EXPECT_EQ(kept->width, 600);
    EXPECT_EQ(kept->x, 70) << "moved again to 70 from where it opened";

    // A place no screen shows (a screen unplugged since) opens centred instead.
    store.SetInt(placement_key::x, 100000);
    // The second run left this set, and the third is to open as an ordinary window.
    store.SetInt(placement_key::fullscreen, 0);
    const Opened third = runOnce(store, false);
    EXPECT_LT(third.x, 100000);
    // The exact centre depends on the screen, so only a sensible range is checked.
    EXPECT_GE(third.x, 0);
}
