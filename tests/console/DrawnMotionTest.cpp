// The cube's slide as the window draws it, at the console's 60 frames per second: the physics
// steps at 50 Hz, so the simulated cube stands still on one frame in six; the drawn cube and
// the drawn view must move on every frame.

#include "ConsoleGame.h"
#include "engine/DrawnPose.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

using nlohmann::json;

TEST(DrawnMotion, EveryFrameOfASlideAt60HzMovesTheDrawnCubeForwardAndTheViewWithIt) {
    ConsoleGame game(1);
    // The run begins 1 s after the start button; the start row is straight along +X.
    ASSERT_EQ(game.run("frames 60\nclick CloseTut\nframes 5\nclick BeginGame\nseconds 3\n"), 0)
        << game.err.str();
    engine::GameObject& cube = *game.world.findWithTag(tags::Player);
    engine::GameObject& camera = *game.world.findWithTag(tags::MainCamera);
    const float speed = game.player().speed;
    const float perFrame = speed / 60;

    // x of the drawn cube, of the simulated one, and of the drawn cube seen from the drawn
    // camera and from the simulated camera.
    struct Frame {
        float drawn, simulated, inDrawnView, inSimulatedView;
    };
    std::vector<Frame> frames;
    for (int n = 0; n < 60; ++n) {
        ASSERT_EQ(game.run("frames 1\ndump player\n"), 0) << game.err.str();
        const json dump = game.printed().at(0);
        const float drawn = dump["drawnPosition"][0].get<float>();
        EXPECT_EQ(drawn, engine::drawnPosition(cube).x);
        frames.push_back({drawn, dump["position"][0].get<float>(),
                          drawn - engine::drawnPosition(camera).x, drawn - camera.position().x});
    }
    ASSERT_TRUE(game.player().alive);

    int simulatedStills = 0;
    float drawnViewRipple = 0, simulatedViewRipple = 0;
    for (std::size_t n = 1; n < frames.size(); ++n) {
        EXPECT_NEAR(frames[n].drawn - frames[n - 1].drawn, perFrame, perFrame * 0.01f)
            << "frame " << n;
        simulatedStills += frames[n].simulated == frames[n - 1].simulated;
        if (n >= 2) {
            // How unevenly the cube moves across the screen: the change of its per-frame move.
            const auto ripple = [&](float Frame::*of) {
                return std::abs(frames[n].*of - 2 * frames[n - 1].*of + frames[n - 2].*of);
            };
            drawnViewRipple = std::max(drawnViewRipple, ripple(&Frame::inDrawnView));
            simulatedViewRipple = std::max(simulatedViewRipple, ripple(&Frame::inSimulatedView));
        }
    }
    EXPECT_GE(simulatedStills, 9); // the hitch the drawing hides: ten a second
    // The camera follows the simulated cube, whose steps it smooths but not away; the drawn
    // view follows the drawn cube and carries none of them (what is left is the camera still
    // closing in on its steady distance).
    EXPECT_LT(drawnViewRipple, perFrame * 0.003f);
    EXPECT_GT(simulatedViewRipple, drawnViewRipple * 10);
    // Drawn and simulated differ by less than a step's move, the drawing behind.
    for (const Frame& f : frames) {
        EXPECT_LE(f.drawn, f.simulated);
        EXPECT_LT(f.simulated - f.drawn, speed * 0.02f + 1e-4f);
    }
}

TEST(DrawnMotion, AfterATurnTheDrawnCubeDriftsOntoItsLaneWithoutAHitch) {
    // Pressed as soon as the turn window opens, so the cube drifts across onto the turn
    // platform's lane over several frames (the drift moves it outside the fixed steps).
    ConsoleGame game(4);
    ASSERT_EQ(game.run("frames 60\nclick CloseTut\nframes 5\nclick BeginGame\nseconds 1\n"), 0)
        << game.err.str();
    for (int n = 0; n < 300 && !game.player().canTurnLeft; ++n) {
        ASSERT_EQ(game.run("frames 1\n"), 0) << game.err.str();
    }
    ASSERT_TRUE(game.player().canTurnLeft) << "the track of seed 4 turns left first";
    ASSERT_EQ(game.run("press\nframes 2\nrelease\n"), 0) << game.err.str();
    ASSERT_TRUE(game.player().forwardingZMode);
    const float perFrame = game.player().speed / 60;

    engine::GameObject& cube = *game.world.findWithTag(tags::Player);
    engine::Vec3 last = engine::drawnPosition(cube);
    int drifting = 0;
    for (int n = 0; n < 30; ++n) {
        ASSERT_EQ(game.run("frames 1\n"), 0) << game.err.str();
        const engine::Vec3 drawn = engine::drawnPosition(cube);
        EXPECT_NEAR(drawn.z - last.z, perFrame, perFrame * 0.01f) << "frame " << n;
        drifting += drawn.x != last.x;
        last = drawn;
    }
    EXPECT_GE(drifting, 5);
    ASSERT_TRUE(game.player().alive);
}

} // namespace
} // namespace zelk::testing
