// The interactive loop: it runs frames until the window is closed and returns 0; without a
// display it says so, suggests --headless and returns 1.

#include "DemoScene.h"
#include "frontend/sdl/WindowApp.h"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <string>

namespace {

// Closes the window (as the user would) after a number of frames.
class CloseAfter : public engine::Behaviour {
public:
    int frames = 0, closeAt = 20;
    void update() override {
        if (++frames == closeAt) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    }
};

// Sets an environment variable for the scope, then puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(WindowInProcessLoop, RunsFramesUntilTheWindowIsClosedAndReturnsZero) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        GTEST_SKIP() << "no X display here; WindowUnderXvfb runs these under Xvfb";
    }
    engine::World world;
    demo::loadDemoScene(world, 10);
    auto& closer = world.createObject("Closer").addBehaviour<CloseAfter>();
    world.time().targetFrameRate = 1000; // paced, but without waiting long
    zelk::window::WindowOptions options;
    EXPECT_EQ(zelk::window::runWindowedGame(world, options, std::cerr), 0);
    EXPECT_EQ(closer.frames, closer.closeAt) << "no frame after the close";
}

TEST(WindowWithoutDisplay, SaysThereIsNoDisplaySuggestsHeadlessAndReturnsOne) {
    // Only the X11 driver, and no server to reach: nothing else may grab a screen.
    ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    ScopedEnv noDisplay("DISPLAY", nullptr);
    engine::World world;
    testing::internal::CaptureStderr();
    const int code = zelk::window::runWindowedGame(world, {}, std::cerr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
}
