// SDL events as the game sees them: built by hand, handed to the input mapper, then one
// engine frame runs and the demo scene's controls report what reached them.

#include "DemoScene.h"
#include "FakeInputWake.h"
#include "frontend/sdl/FramePacer.h"
#include "frontend/sdl/PumpingPacerClock.h"
#include "frontend/sdl/input/EventMoments.h"
#include "frontend/sdl/input/InputMapper.h"

#include <SDL.h>
#include <cmath>
#include <gtest/gtest.h>

using namespace zelk::window;

namespace {

// Positions are in window units, not drawable pixels. A which of 0 passes as an ordinary mouse;
// SDL_TOUCH_MOUSEID marks an event derived from a touch.
SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// SDL gives finger positions as fractions of the window: x 0.4 on the 1600-pixel-wide surface
// means pixel 640.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

class InputTest : public ::testing::Test {
protected:
    // The world must stay declared before scene and input: members are built in declaration order,
    // and both are made from it.
    InputTest() : scene(demo::loadDemoScene(world, 5)), input(world) { world.runFrame(1.0f / 60); }

    void send(const SDL_Event& e) { input.handle(e, size); }
    // Publishing comes first so that the frame reads the touches gathered since the previous call.
    // With no new events, it still brings a finger's movement back to zero.
    void frame() {
        input.publishTouches();
        world.runFrame(1.0f / 60);
    }
    // A failed ASSERT_TRUE leaves this helper but not the test that called it.
    void startRun() {
        ASSERT_TRUE(world.ui().clickAction("BeginGame"));
        world.runFrame(1.0f / 60);
    }

    engine::World world;
    demo::DemoHandles& scene;
    InputMapper input;
    // A wide high-DPI window: 800x600 window units, 1600x1200 drawable pixels.
    SurfaceSize size{800, 600, 1600, 1200};
};

} // namespace

TEST_F(InputTest, AMouseClickLandsOnTheButtonDrawnUnderItThroughTheLetterbox) {
    // "BeginGame" spans reference x 290..790, y 1300..1460. Letterbox of 1600x1200: scale
    // 0.625, offset x 462.5; in window units half of that.
    const auto at = [](float rx, float ry) {
        // The button's left edge, reference x 290, falls at window x 321.875. The miss at x 250
        // gives (462.5 + 156.25) / 2 = 309.375, cut to 309; the centre, x 540, gives 400. Both
        // have y 1380 * 0.625 / 2 = 431.25, cut to 431.
        return std::pair{static_cast<int>((462.5f + rx * 0.625f) / 2),
                         static_cast<int>(ry * 0.625f / 2)};
    };
    const auto [missX, missY] = at(250, 1380); // just left of the button
    send(mouse(SDL_MOUSEBUTTONDOWN, missX, missY));
    send(mouse(SDL_MOUSEBUTTONUP, missX, missY));
    frame();
    EXPECT_TRUE(scene.startScreen->activeSelf());

    const auto [x, y] = at(540, 1380);
    send(mouse(SDL_MOUSEBUTTONDOWN, x, y));
    send(mouse(SDL_MOUSEBUTTONUP, x, y));
    frame();
    EXPECT_FALSE(scene.startScreen->activeSelf()) << "the click started the run";

    // Mouse events SDL makes up from touches are ignored: the touch itself is the pointer.
    const int before = scene.holdPresses;
    // The run has begun, so an accepted press here would land on the hold control and raise
    // holdPresses.
    send(mouse(SDL_MOUSEBUTTONDOWN, x, y, SDL_TOUCH_MOUSEID));
    frame();
    EXPECT_EQ(scene.holdPresses, before);
}

TEST_F(InputTest, SpaceAndEnterHoldTheControlUntilBothAreUpAndRepeatsAreIgnored) {
    startRun();
    send(key(SDL_KEYDOWN, SDLK_SPACE));
    send(key(SDL_KEYDOWN, SDLK_SPACE, true));
    // Three key-down events but two keys: the repeat adds nothing, and Return joins a hold that
    // Space already began, so one press is reported.
    send(key(SDL_KEYDOWN, SDLK_RETURN));
    frame();
    EXPECT_EQ(scene.holdPresses, 1);
    EXPECT_EQ(scene.holdReleases, 0) << "pressed in the very next frame, and still held";
    // Return is still down, so letting go of Space must not end the hold.
    send(key(SDL_KEYUP, SDLK_SPACE));
    frame();
    EXPECT_EQ(scene.holdReleases, 0);
    send(key(SDL_KEYUP, SDLK_RETURN));
    frame();
    EXPECT_EQ(scene.holdReleases, 1);
}

// Without startRun the start screen is still up. The release is sent too, since a press that
// reached nothing must not leave a stray release behind.
TEST_F(InputTest, SpaceDoesNothingWithoutAShownHoldControl) {
    send(key(SDL_KEYDOWN, SDLK_SPACE));
    frame();
    send(key(SDL_KEYUP, SDLK_SPACE));
    frame();
    EXPECT_EQ(scene.holdPresses + scene.holdReleases, 0);
}

TEST_F(InputTest, BackLeavesTheGameFromTheStartScreenAndPausesARun) {
    EXPECT_EQ(input.handle(key(SDL_KEYDOWN, SDLK_ESCAPE), size), WindowRequest::Quit);
    EXPECT_EQ(input.handle(key(SDL_KEYDOWN, SDLK_AC_BACK), size), WindowRequest::Quit);
    frame();
    EXPECT_EQ(scene.pauseClicks, 0) << "no run, no pause button";
    startRun();
    // During a run the same key returns None, and its effect arrives as a click on the pause
    // button, counted after the next frame.
    EXPECT_EQ(input.handle(key(SDL_KEYDOWN, SDLK_AC_BACK), size), WindowRequest::None);
    frame();
    EXPECT_EQ(scene.pauseClicks, 1);
    EXPECT_TRUE(scene.pauseWindow->activeSelf());
    EXPECT_EQ(input.handle(key(SDL_KEYDOWN, SDLK_ESCAPE), size), WindowRequest::None)
        << "a paused run is not left";
}

TEST_F(InputTest, SwitchingWindowsPausesTheRunButOnlyMinimisingGoesToTheBackground) {
    startRun();
    send(key(SDL_KEYDOWN, SDLK_SPACE));
    frame();
    send(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    frame();
    EXPECT_EQ(scene.pauseClicks, 1);
    EXPECT_EQ(scene.holdReleases, 1) << "a key held while leaving is let go";
    EXPECT_EQ(scene.appPauses, 0) << "another window took the focus: no trip to the background";
    EXPECT_FALSE(input.inBackground());
    // The app did not go to the background, so regaining focus must not count as a resume.
    send(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    frame();
    EXPECT_EQ(scene.appResumes, 0);

    send(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // Three events in one frame describe a single departure, so appPauses rises by one; the three
    // on the way back likewise make one resume.
    send(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    send(windowEvent(SDL_WINDOWEVENT_HIDDEN));
    frame();
    EXPECT_EQ(scene.appPauses, 1) << "minimised (and so hidden): once to the background";
    EXPECT_TRUE(input.inBackground());
    send(windowEvent(SDL_WINDOWEVENT_SHOWN));
    send(windowEvent(SDL_WINDOWEVENT_RESTORED));
    send(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    frame();
    EXPECT_EQ(scene.appResumes, 1);
    EXPECT_FALSE(input.inBackground());
}

TEST_F(InputTest, TwoFingersAreHandedToTouchInputWithTheirMovementSinceTheLastFrame) {
    startRun();
    // Inside the reference column of the wide window (x 462.5 to 1137.5 pixels).
    send(finger(SDL_FINGERDOWN, 11, 0.4f, 0.5f));
    send(finger(SDL_FINGERDOWN, 12, 0.6f, 0.5f));
    frame();
    ASSERT_EQ(world.input().touchCount(), 2u);
    EXPECT_FLOAT_EQ(world.input().touch(0).x, 640);
    EXPECT_FLOAT_EQ(world.input().touch(1).x, 960);
    EXPECT_EQ(world.input().touch(0).dx, 0);
    // Fraction 0.45 is pixel 720, and 720 - 640 gives the 80 expected below.
    send(finger(SDL_FINGERMOTION, 11, 0.45f, 0.5f));
    frame();
    EXPECT_FLOAT_EQ(world.input().touch(0).dx, 80);
    frame();
    EXPECT_EQ(world.input().touch(0).dx, 0) << "no movement in this frame";
    EXPECT_EQ(scene.holdPresses, 2) << "each finger pressed the full-screen hold control";
    // Unlike two keys sharing one hold, fingers count separately: lifting one of two already
    // reports a release.
    send(finger(SDL_FINGERUP, 11, 0.45f, 0.5f));
    frame();
    EXPECT_EQ(world.input().touchCount(), 1u);
    EXPECT_EQ(scene.holdReleases, 1);
}

TEST_F(InputTest, QuitAndFullscreenAreReportedToTheWindow) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(input.handle(quit, size), WindowRequest::Quit);
    EXPECT_EQ(input.handle(key(SDL_KEYDOWN, SDLK_F11), size), WindowRequest::ToggleFullscreen);
    // If the key's release answered as well, one press would switch the window twice.
    EXPECT_EQ(input.handle(key(SDL_KEYUP, SDLK_F11), size), WindowRequest::None);
}

TEST(EventMoments, AStampIsPlacedInTheStretchOfTheFrameAboutToRun) {
    struct Case {
        const char* name;
        std::uint32_t ticksNow, stamp;
        engine::EventTime expected;
    };
    // The stretch runs from 10.000 s to 10.050 s on the pacer's clock, which read 10.052 s when
    // SDL's tick counter read ticksNow.
    const Case cases[] = {
        {"made 12 ms in", 5052, 5012, engine::EventTime::at(12'000)},
        {"at the stretch's start", 5052, 5000, engine::EventTime::at(0)},
        {"before it (a stall)", 5052, 4000, engine::EventTime::at(0)},
        {"after it ended", 5052, 5051, {}},
        {"stamped after the reading", 5052, 5060, {}},
        {"across the counter's wrap", 20, 0xFFFF'FFFFu - 9, engine::EventTime::at(22'000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventMoments moments;
        EXPECT_EQ(moments.momentOf(c.stamp).kind, engine::EventTime::InputPhase)
            << "no stretch before the first frame";
        moments.beginFrame(10.000, 10.050, 10.052, c.ticksNow);
        const engine::EventTime got = moments.momentOf(c.stamp);
        EXPECT_EQ(got.kind, c.expected.kind) << c.name;
        EXPECT_NEAR(static_cast<double>(got.value), static_cast<double>(c.expected.value), 1)
            << c.name;
    }
}

TEST_F(InputTest, AStampedSpaceActsInTheFixedStepItWasMadeIn) {
    startRun();
    std::int64_t stepsAtPress = -1, stepsAtRelease = -1;
    scene.holdControl->onPress = [&] { stepsAtPress = world.time().fixedStepCount; };
    scene.holdControl->onRelease = [&] { stepsAtRelease = world.time().fixedStepCount; };
    // A 50 ms frame (two or three fixed steps): Space went down at its stretch's start and came
    // up after the stretch ended.
    input.moments().beginFrame(10.000, 10.050, 10.050, 5050);
    SDL_Event down = key(SDL_KEYDOWN, SDLK_SPACE);
    down.key.timestamp = 5000;
    SDL_Event up = key(SDL_KEYUP, SDLK_SPACE);
    up.key.timestamp = 5051;
    send(down);
    send(up);
    const std::int64_t before = world.time().fixedStepCount;
    world.runFrameMicros(50'000);
    EXPECT_EQ(stepsAtPress, before) << "taken before the frame's first step";
    EXPECT_GE(world.time().fixedStepCount, before + 2);
    EXPECT_EQ(stepsAtRelease, world.time().fixedStepCount) << "in the input phase";
}

TEST_F(InputTest, ASpacePressedDuringThePacersWaitActsInTheFixedStepItWasMadeIn) {
    // Frames of 50 ms (two or three fixed steps) on a fake clock whose milliseconds are SDL's
    // tick counter. Space goes down 30 ms into the pacer's wait: the wait wakes for it and SDL
    // stamps it then, so the next frame places it 30 ms into its stretch, in a fixed step in
    // the middle of the frame (stamped at the frame's poll it would act only after the steps).
    struct Clock : PacerClock {
        double t = 10;
        double now() override { return t; }
        void sleep(double seconds) override { t += seconds; }
    } clock;
    const auto ticksAt = [](double seconds) {
        return static_cast<Uint32>(std::floor(seconds * 1000 + 1e-9));
    };
    FakeInputWake wake(clock.t);
    wake.arrivals = {10.030};
    PumpingPacerClock pumping(clock, wake);
    FramePacer pacer(pumping);
    startRun();
    std::int64_t stepsAtPress = -1;
    scene.holdControl->onPress = [&] { stepsAtPress = world.time().fixedStepCount; };

    pacer.beginFrame();
    pacer.endFrame(20, false);
    ASSERT_EQ(wake.readAt.size(), 1u);
    pacer.beginFrame();
    input.moments().beginFrame(pacer.stretchStart(), pacer.frameStart(), pumping.now(),
                               ticksAt(pumping.now()));
    SDL_Event down = key(SDL_KEYDOWN, SDLK_SPACE);
    down.key.timestamp = ticksAt(wake.readAt[0]);
    send(down);
    const std::int64_t before = world.time().fixedStepCount;
    world.runFrameMicros(pacer.frameMicros());
    ASSERT_EQ(pacer.frameMicros(), 50'000);
    EXPECT_EQ(input.lastPressTime().kind, engine::EventTime::Moment);
    EXPECT_NEAR(static_cast<double>(input.lastPressTime().value), 30'000, 1'000);
    EXPECT_GT(stepsAtPress, before) << "after the frame's first step";
    EXPECT_LT(stepsAtPress, world.time().fixedStepCount) << "before its last";
}
