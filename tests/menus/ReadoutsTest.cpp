// The frame-rate counter and pinch zoom.
#include "engine/World.h"
#include "game/camera/FPSCountah.h"
#include "game/camera/PinchZoom.h"

#include <gtest/gtest.h>
#include <vector>

namespace zelk::testing {
namespace {

// Builds a world holding one label with an FPSCountah wired to it. The label starts as "scene
// text", so a test can tell an untouched label from one the counter has written. The world owns
// the label and the counter, so both pointers die with the fixture.
struct FpsFixture {
    FpsFixture(float interval) {
        world.build([&] {
            engine::GameObject& label = world.createObject("FpsLabel");
            text = &label.addUi(engine::UiKind::Text, {0, 0, 200, 50});
            text->text = "scene text";
            counter = &label.addBehaviour<FPSCountah>();
            counter->fpsBoi = text;
            counter->updateInterval = interval;
        });
    }
    void frames(const std::vector<float>& lengths) {
        for (float length : lengths) {
            world.runFrame(length);
        }
    }
    engine::World world;
    engine::UiElement* text = nullptr;
    FPSCountah* counter = nullptr;
};

std::vector<float> repeat(float length, int n) {
    return std::vector<float>(static_cast<std::size_t>(n), length);
}

TEST(FPSCountahTest, ReadingsAndColoursAtTheirBounds) {
    struct Case {
        const char* name;
        float interval;
        std::vector<float> lengths; // frame rates whose average is the reading
        const char* text;
        engine::Colour colour;
    };
    // The reading is the mean of the frames' own rates, not frames over time: (3 * 16 + 13 * 8) /
    // 16 = 9.5, while 16 frames in 1.8125 s would give 8.83. The lengths add up to 1.6875 s before
    // the last frame and 1.8125 s after it, so the 1.8 s interval ends on that frame.
    std::vector<float> mix95 = repeat(0.0625f, 3); // 3 frames at 16 and 13 at 8: 9.5
    for (float f : repeat(0.125f, 13)) {
        mix95.push_back(f);
    }
    std::vector<float> mix30 = {0.0625f}; // 1 frame at 16 and 7 at 32: 30
    for (float f : repeat(0.03125f, 7)) {
        mix30.push_back(f);
    }
    // The cases sit on both sides of a colour bound: 29.99 is still yellow and 30 is already
    // green. The lengths in the mixes are powers of two, so their rates come out exact and 30 does
    // not slip below its bound by rounding.
    const Case cases[] = {
        {"9.5", 1.8f, mix95, "9.50 FPS", fpsRed},
        {"29.99", 0.01f, {1.0f / 29.99f}, "29.99 FPS", fpsYellow},
        {"30", 0.28f, mix30, "30.00 FPS", fpsGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FpsFixture f(c.interval);
        f.world.runFrame(0); // the first frame only sets up the interval
        // For the one-frame case this list is empty, and the check before the last frame then
        // covers the set-up frame alone.
        std::vector<float> allButLast(c.lengths.begin(), c.lengths.end() - 1);
        f.frames(allButLast);
        EXPECT_EQ(f.text->text, "scene text") << c.name << ": shown before the interval ended";
        f.frames({c.lengths.back()});
        EXPECT_EQ(f.text->text, c.text) << c.name;
        EXPECT_EQ(f.text->textColour, c.colour) << c.name;
    }
}

TEST(FPSCountahTest, SlowedGameStillReadsRealFramesPerSecondAndSkipsEmptyFrames) {
    FpsFixture f(0.005f);
    f.world.time().timeScale = 0.0001f;
    f.world.runFrame(0);
    f.frames({0, 0, 0}); // frames of no length are not counted
    // 0.005 s of game time takes 50 s of real time: 800 frames of 1/16 s.
    f.frames(repeat(0.0625f, 790));
    // 790 frames are 49.375 s of real time, just short of the 50 s, and the 20 that follow pass
    // it. The ten frames of slack on either side absorb the rounding of adding up such small
    // steps.
    EXPECT_EQ(f.text->text, "scene text");
    f.frames(repeat(0.0625f, 20));
    EXPECT_NEAR(f.counter->fps, 16.0f, 0.01f);
    EXPECT_EQ(f.text->text, "16.00 FPS");
}

// Changes the time scale in its update, as a menu's resume does, before the counter's.
struct ScaleChanger : engine::Behaviour {
    // With at left at -1 the scale is not touched, since frame counts up from 0. The count is
    // compared before it is raised, so at = 30 acts in the 31st update.
    int frame = 0, at = -1;
    float to = 1;
    void update() override {
        if (frame++ == at) {
            world().time().timeScale = to;
        }
    }
};

TEST(FPSCountahTest, TheReadingRightAfterAResumeIsStillTheRealRate) {
    engine::World world;
    engine::UiElement* text = nullptr;
    FPSCountah* counter = nullptr;
    world.build([&] {
        engine::GameObject& o = world.createObject("Counter");
        o.addBehaviour<ScaleChanger>().at = 30; // resumed in the 31st frame
        text = &o.addUi(engine::UiKind::Text, {0, 0, 200, 50});
        counter = &o.addBehaviour<FPSCountah>();
        counter->fpsBoi = text;
        // This is 0.00006 s of game time, or 36 slowed frames. The resume comes after 30 of them,
        // inside the first interval, so that reading has to cope with frames of both scales. At
        // full speed one frame is longer than the whole interval.
        counter->updateInterval = 0.0001f * 0.6f; // 0.6 s of real time while paused
    });
    world.time().timeScale = 0.0001f;
    int readings = 0;
    for (int n = 0; n < 120; ++n) {
        world.runFrame(1.0f / 60);
        if (!text->text.empty()) {
            ++readings;
            EXPECT_NEAR(counter->fps, 60.0f, 0.5f) << "frame " << n;
        }
    }
    // Without this the test would pass even if the counter wrote nothing, as the check in the loop
    // is skipped while the label is empty.
    EXPECT_GT(readings, 0);
}

struct PinchFixture {
    explicit PinchFixture(bool orthographic) {
        world.build([&] {
            engine::GameObject& object = world.createObject("Camera");
            camera = &object.addCamera();
            camera->orthographic = orthographic;
            camera->fieldOfView = 60;
            camera->orthographicSize = 5;
            object.addBehaviour<PinchZoom>();
        });
        world.runFrame(0.02f);
    }
    // Shows the touches to the world for exactly one frame and clears them, so a movement is
    // applied once and does not leak into the next call. The last two numbers of a touch are its
    // movement since the previous frame.
    void touches(std::vector<engine::Touch> list) {
        world.input().setTouches(list.data(), list.size());
        world.runFrame(0.02f);
        world.input().clearTouches();
    }
    engine::World world;
    engine::Camera* camera = nullptr;
};

TEST(PinchZoomTest, OnlyTwoMovingFingersZoom) {
    PinchFixture f(false);
    f.touches({{0, 100, 100, 0, 0}});
    f.touches({{0, 100, 100, 10, 0}, {1, 300, 100, -10, 0}, {2, 500, 500, 5, 5}});
    f.touches({{0, 100, 100, 0, 0}, {1, 300, 100, 0, 0}}); // held still
    EXPECT_EQ(f.camera->fieldOfView, 60);
    // Fingers 200 apart that were 240 apart: pinched together by 40 pixels, zooms out.
    f.touches({{0, 100, 100, 20, 0}, {1, 300, 100, -20, 0}});
    // The earlier positions are the present ones less the movement: 100 - 20 = 80 and 300 + 20 =
    // 320, hence 240 apart. Half a degree per pixel turns the 40 pixels into 20 degrees, 60 to 80.
    EXPECT_FLOAT_EQ(f.camera->fieldOfView, 80);
    // Spread apart by 40: back in.
    f.touches({{0, 100, 100, -20, 0}, {1, 300, 100, 20, 0}});
    EXPECT_FLOAT_EQ(f.camera->fieldOfView, 60);
}

TEST(PinchZoomTest, ZoomStopsAtItsLimits) {
    // Here the gap shrinks from 1010 to 10 pixels, and in the other list it grows from 10 to 1010.
    // Either way the change is 1000 pixels, or 500 units of zoom, enough to overshoot a limit from
    // any starting value used here.
    const std::vector<engine::Touch> together = {{0, 0, 0, 500, 0}, {1, 10, 0, -500, 0}};
    const std::vector<engine::Touch> apart = {{0, 0, 0, -500, 0}, {1, 1010, 0, 500, 0}};
    PinchFixture perspective(false);
    perspective.touches(together); // far out
    EXPECT_FLOAT_EQ(perspective.camera->fieldOfView, 179.9f);
    perspective.touches(apart); // far in
    EXPECT_FLOAT_EQ(perspective.camera->fieldOfView, 0.1f);

    PinchFixture ortho(true);
    ortho.touches(apart);
    EXPECT_FLOAT_EQ(ortho.camera->orthographicSize, 0.1f);
    ortho.touches(together); // no upper limit
    EXPECT_FLOAT_EQ(ortho.camera->orthographicSize, 0.1f + 1000 * 0.5f);
}

} // namespace
} // namespace zelk::testing
