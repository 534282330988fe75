/*
 * Steps a small world by hand and checks how the camera closes in on its offset from a cube
 * resting at the origin. Each frame covers a share 1 - 0.5^(speed * seconds) of the remaining
 * distance, with speed1 for x and z and speed2 for y.
 */
#include "engine/World.h"
#include "game/camera/CameraController.h"

#include <cmath>
#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

struct CameraWorld {
    explicit CameraWorld(float speed1 = 2, float speed2 = 1) {
        world.build([&] {
            cube = &world.createObject("cube");
            camera = &world.createObject("camera");
            camera->setLocalPosition({10, 10, 10});
            follow = &camera->addBehaviour<CameraController>();
            follow->jibunXform = camera;
            follow->Playah = cube;
            follow->speed1 = speed1;
            follow->speed2 = speed2;
        });
    }
    engine::World world;
    engine::GameObject* cube = nullptr;
    engine::GameObject* camera = nullptr;
    CameraController* follow = nullptr;
};

TEST(FollowCamera, TheFirstFrameDoesNotMoveAndTheFactorsComeFromTheFrameLength) {
    CameraWorld c(2, 1);
    c.world.runFrame(0.1f);
    EXPECT_EQ(c.camera->localPosition(), (engine::Vec3{10, 10, 10}));
    EXPECT_NEAR(c.follow->t(), 1 - std::pow(0.5f, 0.2f), 1e-6f);
    EXPECT_NEAR(c.follow->t2(), 1 - std::pow(0.5f, 0.1f), 1e-6f);
    c.world.runFrame(0.1f);
    const engine::Vec3 target{-6.7f, 6, -7};
    const float t = 1 - std::pow(0.5f, 0.2f), t2 = 1 - std::pow(0.5f, 0.1f);
    // With t about 0.129 and t2 about 0.067, x goes from 10 to about 7.84 and y from 10 to about
    // 9.73.
    EXPECT_NEAR(c.camera->localPosition().x, 10 + (target.x - 10) * t, 1e-4f);
    EXPECT_NEAR(c.camera->localPosition().y, 10 + (target.y - 10) * t2, 1e-4f);
    EXPECT_NEAR(c.camera->localPosition().z, 10 + (target.z - 10) * t, 1e-4f);
}

TEST(FollowCamera, AStillCubeDrawsTheCameraToItsOffsetAndARateOfZeroHoldsAnAxis) {
    CameraWorld c(3, 0);
    for (int n = 0; n < 600; ++n) {
        c.world.runFrame(1.0f / 60);
    }
    EXPECT_NEAR(c.camera->localPosition().x, -6.7f, 1e-3f);
    EXPECT_NEAR(c.camera->localPosition().z, -7.0f, 1e-3f);
    // A rate of 0 gives 1 - 0.5^0 = 0, so the height must be exactly unchanged.
    EXPECT_EQ(c.camera->localPosition().y, 10.0f);
}

TEST(FollowCamera, ALongFrameAlmostReachesTheTargetAndASlowedOneBarelyMoves) {
    CameraWorld fast(2, 2);
    // Raised so that the 10 second frame is not cut short.
    fast.world.time().maximumDeltaTime = 100;
    fast.world.runFrame(10);
    // This frame moves by the factor the long one left, 1 - 0.5^20. Its own length would give only
    // 0.75 and stop near -2.5.
    fast.world.runFrame(1);
    EXPECT_NEAR(fast.camera->localPosition().x, -6.7f, 1e-3f);

    CameraWorld slowed(2, 2);
    slowed.world.time().timeScale = 0.0001f;
    slowed.world.runFrame(1.0f / 60);
    slowed.world.runFrame(1.0f / 60);
    EXPECT_NEAR(slowed.camera->localPosition().x, 10.0f, 1e-3f);
}

} // namespace
} // namespace zelk::testing
