// Where the window draws a moving body: between its last two fixed steps, so that a 50 Hz
// physics moves it a little on every frame at any refresh rate; what places it outside a
// step shows at once.

#include "engine/DrawnPose.h"
#include "engine/World.h"

#include <gtest/gtest.h>

namespace {

constexpr float speed = 4.6f; // units per second, about the cube's starting slide

// Places its object at `to` from the collision message it gets, as a respawn from a contact
// would.
struct PlaceOnContact : engine::Behaviour {
    engine::Vec3 to{};
    void collisionEnter(engine::GameObject&) override { gameObject().setPosition(to); }
};

struct Slide {
    engine::World world;
    engine::GameObject* body = nullptr;
    engine::GameObject* carried = nullptr; // a child drawn with the body

    Slide() {
        body = &world.createObject("body");
        body->addCollider({0.5f, 0.5f, 0.5f});
        engine::RigidBody& rb = body->addRigidBody();
        rb.useGravity = false;
        rb.velocity = {speed, 0, 0};
        carried = &world.createObject("carried", body);
        carried->setLocalPosition({0, 1, 0});
    }
    float drawnX() const { return engine::drawnPosition(*body).x; }
};

} // namespace

TEST(DrawnPose, EveryFrameMovesTheDrawnBodyForwardByItsShareOfTheSlide) {
    for (const int hz : {30, 60, 120, 144}) {
        SCOPED_TRACE(hz);
        Slide slide;
        const float frame = 1.0f / static_cast<float>(hz);
        for (int i = 0; i < 10; ++i) {
            slide.world.runFrame(frame); // under way, with a step behind it
        }
        float last = slide.drawnX();
        for (int i = 0; i < 2 * hz; ++i) {
            slide.world.runFrame(frame);
            const float drawn = slide.drawnX();
            // The simulation moves in 0.092-unit steps with pauses between; the drawing moves
            // the same distance on every frame.
            EXPECT_NEAR(drawn - last, speed * frame, speed * frame * 0.01f) << "frame " << i;
            // Where it is drawn lies within the latest step's move, never ahead of the body.
            const engine::StepPose& pose = slide.body->rigidBody()->lastStep();
            EXPECT_GE(drawn, pose.before.x);
            EXPECT_LE(drawn, pose.after.x);
            EXPECT_EQ(engine::drawnPosition(*slide.carried).x, drawn);
            last = drawn;
        }
    }
}

TEST(DrawnPose, APlacementShowsAtOnceAndIsNeverGlidedAcross) {
    // Placed between frames (a respawn), placed by a contact message after the step's move,
    // and switched off during a step and back on.
    const float stepMove = speed * 0.02f;
    Slide slide;
    for (int i = 0; i < 30; ++i) {
        slide.world.runFrame(1.0f / 60);
    }
    slide.body->setPosition({-20, 0, 0});
    // Still finishing the rest of its step's move, so within one move of the new place.
    EXPECT_LE(slide.drawnX(), -20.0f);
    EXPECT_GE(slide.drawnX(), -20.0f - stepMove);
    EXPECT_EQ(engine::drawnPosition(*slide.carried).x, slide.drawnX());
    for (int i = 0; i < 3; ++i) {
        slide.world.runFrame(1.0f / 60);
        EXPECT_GE(slide.drawnX(), -20.0f - stepMove); // never back across the placement
    }

    auto& wall = slide.world.createObject("wall");
    wall.setPosition({slide.body->position().x + 0.4f, 0, 0});
    wall.addCollider({0.2f, 4, 4});
    auto& respawn = slide.body->addBehaviour<PlaceOnContact>();
    respawn.to = {50, 0, 0};
    for (int i = 0; i < 10 && slide.body->position().x != 50; ++i) {
        slide.world.runFrame(1.0f / 60);
    }
    ASSERT_EQ(slide.body->position().x, 50);
    EXPECT_NEAR(slide.drawnX(), 50.0f, stepMove);

    slide.body->setActive(false);
    slide.world.runFrame(1.0f / 60);
    slide.world.runFrame(1.0f / 60);
    slide.body->setActive(true);
    EXPECT_EQ(engine::drawnPosition(*slide.body), slide.body->position());
}

// Moves its object sideways a little every frame, as the cube drifts onto a lane after a turn.
struct NudgeAcross : engine::Behaviour {
    float perFrame = 0.03f;
    void update() override {
        engine::Vec3 p = gameObject().position();
        p.z += perFrame;
        gameObject().setPosition(p);
    }
};

TEST(DrawnPose, APerFrameNudgeShowsAtOnceWhileTheSlideStaysEven) {
    Slide slide;
    auto& nudge = slide.body->addBehaviour<NudgeAcross>();
    const float frame = 1.0f / 60;
    for (int i = 0; i < 10; ++i) {
        slide.world.runFrame(frame);
    }
    engine::Vec3 last = engine::drawnPosition(*slide.body);
    for (int i = 0; i < 30; ++i) {
        slide.world.runFrame(frame);
        const engine::Vec3 drawn = engine::drawnPosition(*slide.body);
        EXPECT_NEAR(drawn.x - last.x, speed * frame, speed * frame * 0.01f) << "frame " << i;
        EXPECT_NEAR(drawn.z - last.z, nudge.perFrame, 1e-5f) << "frame " << i;
        EXPECT_EQ(drawn.z, slide.body->position().z);
        last = drawn;
    }
}

TEST(DrawnPose, ObjectsWithoutABodyAreDrawnWhereTheyAre) {
    engine::World world;
    auto& platform = world.createObject("platform");
    platform.setPosition({1, 2, 3});
    world.runFrame(1.0f / 60);
    EXPECT_EQ(engine::drawnPosition(platform), platform.position());
}
