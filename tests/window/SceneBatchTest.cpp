// What the 3D pass would draw, gathered on the CPU: one instance list per shape whatever the
// number of objects, the camera's projection, particles, the blob shadow, and no allocation
// once the lists have grown.

#include "frontend/sdl/render/SceneBatch.h"

#include "DemoScene.h"
#include "engine/DrawnPose.h"
#include "game/camera/ViewReach.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

using namespace zelk::window;
using engine::MeshShape;

namespace {

// Dividing by w turns clip coordinates into the -1 to 1 range of the picture. The matrix is the
// one left by the batch's last build(), so build again after changing the camera and before
// calling this.
glm::vec3 project(const SceneBatch& batch, glm::vec3 world) {
    const glm::vec4 clip = batch.view().viewProjection * glm::vec4(world, 1);
    return glm::vec3(clip) / clip.w;
}

} // namespace

// Two very different track lengths show that the lists grow with the scene while each shape keeps
// a single list. For 10 platforms the cube list holds 10 + 12 + 1 = 23 entries, for 200 it holds
// 213.
TEST(SceneBatch, OneInstanceListPerShapeHoldsEveryShownRendererWithItsMaterial) {
    for (int platforms : {10, 200}) {
        engine::World world;
        demo::DemoHandles& scene = demo::loadDemoScene(world, platforms);
        world.runFrame(1.0f / 60);
        SceneBatch batch;
        batch.build(world, 540.0f / 960.0f);
        // Whole-number division: 10 platforms give 11 / 5 = 2 coins, and 200 give 201 / 5 = 40.
        const std::size_t coins = static_cast<std::size_t>((platforms + 1) / 5);
        // Platforms, the background cubes and the player are all cubes.
        EXPECT_EQ(batch.shape(MeshShape::Cube).size(),
                  static_cast<std::size_t>(platforms) + 12 + 1);
        EXPECT_EQ(batch.shape(MeshShape::Coin).size(), coins);
        EXPECT_EQ(batch.shape(MeshShape::Diamond).size(), 1u);

        // Hidden objects and invisible renderers are left out.
        scene.player->setActive(false);
        // The first object in the demo scene must be one drawn as a cube, because the expected
        // count drops by two: the inactive player and this one, 23 to 21 for 10 platforms. Using
        // the same batch again also shows that build() replaces its lists instead of adding to
        // them.
        world.objects()[0]->renderer()->visible = false;
        batch.build(world, 540.0f / 960.0f);
        EXPECT_EQ(batch.shape(MeshShape::Cube).size(),
                  static_cast<std::size_t>(platforms) + 12 - 1);
    }
}

TEST(SceneBatch, InstancesCarryPositionSizeRotationAndTheMaterialsColours) {
    engine::World world;
    engine::Material& m = world.createMaterial("m", {0.2f, 0.4f, 0.6f, 1});
    // The ambient alpha of 1 differs from the emission of 0.5, so the check on ambient[3] below
    // can tell which of the two was stored there.
    m.ambientColour = {0.1f, 0.2f, 0.3f, 1};
    m.emission = 0.5f;
    engine::GameObject& o = world.createObject("spike");
    o.setPosition({1, 2, 3});
    o.setEulerAngles({0, 90, 0});
    engine::MeshRenderer& r = o.addRenderer();
    r.shape = MeshShape::Spike;
    r.size = {1, 2, 3};
    r.offset = {1, 0, 0}; // local +X, turned by the yaw to world -Z
    r.material = &m;
    SceneBatch batch;
    batch.build(world, 1);
    ASSERT_EQ(batch.shape(MeshShape::Spike).size(), 1u);
    const MeshInstance& i = batch.shape(MeshShape::Spike)[0];
    EXPECT_NEAR(i.position[0], 1, 1e-5);
    EXPECT_NEAR(i.position[1], 2, 1e-5);
    // The yaw turns the offset of 1 along X into -1 along Z, so z is 3 - 1 = 2 while x stays at
    // the object's own 1. An offset added without the rotation would give 2 and 3 instead.
    EXPECT_NEAR(i.position[2], 2, 1e-5);
    EXPECT_EQ(i.scale[1], 2);
    EXPECT_FLOAT_EQ(i.colour[1], 0.4f);
    EXPECT_FLOAT_EQ(i.ambient[2], 0.3f);
    EXPECT_FLOAT_EQ(i.ambient[3], 0.5f);
}

// The signs are what matter: a rotation of the opposite handedness would still give unit vectors,
// but with +1 in both places.
TEST(SceneBatch, RotationFollowsTheSceneAnglesAPositiveYawTurnsXTowardsMinusZ) {
    const glm::mat3 yaw = SceneBatch::rotationFromEuler({0, 90, 0});
    const glm::vec3 x = yaw * glm::vec3(1, 0, 0);
    EXPECT_NEAR(x.z, -1, 1e-5);
    const glm::mat3 pitch = SceneBatch::rotationFromEuler({90, 0, 0});
    const glm::vec3 forward = pitch * glm::vec3(0, 0, 1);
    EXPECT_NEAR(forward.y, -1, 1e-5) << "pitching down looks down";
}

TEST(SceneBatch, TheCameraLooksAlongItsForwardAxisPerspectiveOrOrthographic) {
    engine::World world;
    engine::GameObject& cam = world.createObject("cam");
    // The camera is not rotated, so it looks along +Z and the origin lies 10 units straight ahead
    // of it.
    cam.setPosition({0, 0, -10});
    engine::Camera& camera = cam.addCamera();
    SceneBatch batch;
    batch.build(world, 1);
    const glm::vec3 ahead = project(batch, {0, 0, 0});
    EXPECT_NEAR(ahead.x, 0, 1e-5);
    EXPECT_GT(ahead.z, -1);
    EXPECT_LT(ahead.z, 1);
    // This point is 10 units behind the camera but still on its axis, so x stays 0 after the
    // divide and it is the depth that has to fall outside the range.
    const glm::vec3 behind = project(batch, {0, 0, -20});
    EXPECT_FALSE(behind.z > -1 && behind.z < 1 && std::abs(behind.x) < 1) << "behind is not drawn";
    const glm::vec3 right = project(batch, {1, 0, 0});
    EXPECT_GT(right.x, 0) << "+X is on the right when looking along +Z";

    // Narrowing the field of view magnifies; so does shrinking the orthographic size.
    camera.fieldOfView = 30;
    batch.build(world, 1);
    EXPECT_GT(project(batch, {1, 0, 0}).x, right.x);
    camera.orthographic = true;
    // The orthographic size is half the height of the view: at size 2 a point 1 unit off the axis
    // lands at 1 / 2 = 0.5, and at size 4 at 0.25. The aspect is 1, so x and y scale alike.
    camera.orthographicSize = 2;
    batch.build(world, 1);
    EXPECT_NEAR(project(batch, {1, 0, 0}).x, 0.5f, 1e-5);
    EXPECT_NEAR(project(batch, {0, 1, 0}).y, 0.5f, 1e-5);
    camera.orthographicSize = 4;
    batch.build(world, 1);
    EXPECT_NEAR(project(batch, {1, 0, 0}).x, 0.25f, 1e-5);
}

// The measure of the road ahead (ViewReach) must see what the window draws.
TEST(SceneBatch, TheViewReachProjectionIsTheOneTheWindowDraws) {
    // The camera has an angle on all three axes, so a different order of rotations in the two
    // projections would show. LayoutTest.cpp finds the cube's box through the same drawnLensPose()
    // and viewPoint(), so its results rest on this agreement as well.
    engine::World world;
    engine::GameObject& cam = world.createObject("cam");
    cam.setTag("MainCamera");
    cam.setPosition({-6.7f, 6, -7});
    cam.setEulerAngles({22, 45, 5});
    engine::Camera& lens = cam.addCamera();
    lens.fieldOfView = 75;
    // A tall and a wide window are both tried because the aspect goes into each projection
    // separately.
    for (const float aspect : {9.0f / 16, 16.0f / 9}) {
        SceneBatch batch;
        batch.build(world, aspect);
        const zelk::LensPose pose = zelk::drawnLensPose(cam, lens, aspect);
        for (const glm::vec3 p : {glm::vec3{0, 0, 0}, glm::vec3{4, 0.2f, 0}, glm::vec3{0, -1, 6},
                                  glm::vec3{-2, 3, 1}}) {
            float x = 0, y = 0;
            ASSERT_TRUE(zelk::viewPoint(pose, {p.x, p.y, p.z}, x, y));
            const glm::vec3 drawn = project(batch, p);
            EXPECT_NEAR(x, drawn.x, 1e-4f);
            EXPECT_NEAR(y, drawn.y, 1e-4f);
        }
    }
}

TEST(SceneBatch, ParticlesAreBoundedFollowTheirAgeAndStopWhenNotPlaying) {
    engine::World world;
    engine::GameObject& o = world.createObject("fx");
    engine::ParticleSystem& ps = o.addParticles();
    ps.rate = 20;
    ps.lifetime = 1;
    SceneBatch batch;
    // With a rate of 20 and a lifetime of 1, a steady style has one particle at age 0, 20 x 0.5 +
    // 1 = 11 at half a second, and levels off at 20 x 1 = 20. A burst has all 20 from the start
    // and none once its lifetime is over.
    struct Case {
        engine::ParticleStyle style;
        float age;
        std::size_t alive;
    } cases[] = {
        {engine::ParticleStyle::Sparkle, 0.0f, 1}, {engine::ParticleStyle::Sparkle, 0.5f, 11},
        {engine::ParticleStyle::Rising, 5.0f, 20}, {engine::ParticleStyle::Burst, 0.5f, 20},
        {engine::ParticleStyle::Burst, 1.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(cases)));
        ps.style = c.style;
        ps.age = c.age;
        batch.build(world, 1);
        EXPECT_EQ(batch.particles().size(), c.alive) << static_cast<int>(c.style) << " " << c.age;
    }
    ps.style = engine::ParticleStyle::Sparkle;
    // The age is still 1.5 from the last case, longer than the lifetime, so without the limit
    // 10000 particles would be alive.
    ps.rate = 10000;
    batch.build(world, 1);
    EXPECT_EQ(batch.particles().size(), SceneBatch::maxParticlesPerSystem);
    // Age and rate are left as they were, so only the playing flag can empty the list.
    ps.playing = false;
    batch.build(world, 1);
    EXPECT_TRUE(batch.particles().empty());
}

TEST(SceneBatch, TwoWorldsBuiltTheSameWayLayTheirParticlesOutTheSameWay) {
    // Both worlds are alive at once, so their objects sit at different addresses.
    engine::World first, second;
    for (engine::World* world : {&first, &second}) {
        for (engine::ParticleStyle style :
             {engine::ParticleStyle::Sparkle, engine::ParticleStyle::Rising,
              engine::ParticleStyle::Burst}) {
            engine::ParticleSystem& ps = world->createObject("fx").addParticles();
            ps.style = style;
            ps.age = 0.5f;
        }
    }
    SceneBatch a, b;
    a.build(first, 1);
    b.build(second, 1);
    // Without this, two empty lists would pass the comparison below without checking anything.
    ASSERT_FALSE(a.particles().empty());
    ASSERT_EQ(a.particles().size(), b.particles().size());
    for (std::size_t i = 0; i < a.particles().size(); ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            // Exact equality is intended: the same steps on the same input must give the same
            // floats, so a layout seeded from an address would fail here.
            EXPECT_EQ(a.particles()[i].position[axis], b.particles()[i].position[axis]) << i;
        }
    }
    // Yet two like effects in one world do not overlap particle for particle.
    engine::World pair;
    for (int i = 0; i < 2; ++i) {
        pair.createObject("fx").addParticles().age = 0.5f;
    }
    a.build(pair, 1);
    // Both effects have the same settings and so the same number of particles, which makes this
    // the index of the second effect's first particle. Name, place and age are equal too, so the
    // difference must come from something else that is the same on every run.
    const std::size_t half = a.particles().size() / 2;
    ASSERT_GT(half, 0u);
    EXPECT_NE(a.particles()[0].position[0], a.particles()[half].position[0]);
}

TEST(SceneBatch, TheBlobShadowLiesOnTheTopOfThePlatformUnderTheCube) {
    engine::World world;
    demo::DemoHandles& scene = demo::loadDemoScene(world, 10);
    world.runFrame(1.0f / 60);
    SceneBatch batch;
    batch.build(world, 1);
    ASSERT_TRUE(batch.shadow().visible);
    // The platform's top is at 0.25 and the shadow floats 0.01 above it, so the two surfaces do
    // not share a plane.
    EXPECT_NEAR(batch.shadow().centre.y, 0.25f + 0.01f, 1e-4) << "platform top";
    EXPECT_NEAR(batch.shadow().centre.x, scene.player->position().x, 1e-5);
    // Copied before the next build() overwrites the shadow.
    const float nearAlpha = batch.shadow().alpha;
    // Higher up, it is fainter; past the end of the track, there is none.
    scene.player->setPosition({0, 3, 0});
    batch.build(world, 1);
    EXPECT_LT(batch.shadow().alpha, nearAlpha);
    // Far beyond the 10 platforms, so there is nothing below the cube to receive a shadow.
    scene.player->setPosition({500, 0.75f, 0});
    batch.build(world, 1);
    EXPECT_FALSE(batch.shadow().visible);
}

TEST(SceneBatch, AMovingBodyAndTheCameraAreDrawnWhereTheirDrawnPosesAre) {
    engine::World world;
    engine::GameObject& cube = world.createObject("cube");
    cube.addRenderer().material = &world.createMaterial("cube", {1, 1, 1, 1});
    cube.addCollider({1, 1, 1});
    engine::RigidBody& body = cube.addRigidBody();
    // With gravity off and nothing to run into, the cube moves along +X alone, at 4.6 / 60, or
    // about 0.077, a frame.
    body.useGravity = false;
    body.velocity = {4.6f, 0, 0};
    engine::GameObject& camera = world.createObject("camera");
    camera.setPosition({-6, 6, -7});
    camera.addCamera().drawnOffset = {0.25f, 0, 0};
    SceneBatch batch;
    for (int n = 0; n < 12; ++n) {
        world.runFrame(1.0f / 60);
        batch.build(world, 1);
        ASSERT_EQ(batch.shape(MeshShape::Cube).size(), 1u);
        const MeshInstance& drawn = batch.shape(MeshShape::Cube)[0];
        const engine::Vec3 expected = engine::drawnPosition(cube);
        EXPECT_FLOAT_EQ(drawn.position[0], expected.x) << "frame " << n;
        // The camera's position plus its drawn offset: -6 + 0.25 = -5.75, the same on every frame.
        EXPECT_FLOAT_EQ(batch.view().cameraPosition.x, -5.75f);
    }
    // The cube moves towards +X, so being drawn behind means a smaller x. This also proves that
    // the comparison in the loop was not between two equal poses.
    EXPECT_LT(engine::drawnPosition(cube).x, cube.position().x) << "drawn a step behind";
}

// A ghost over the cube draws around it, never on its faces (that showed as a crosshatch).
TEST(SceneBatch, TheGhostIsDrawnJustOutsideTheCubeItOverlaps) {
    engine::World world;
    engine::GameObject& cube = world.createObject("cube");
    cube.setTag("Player");
    cube.addRenderer().size = {0.5f, 0.5f, 0.5f};
    cube.renderer()->material = &world.createMaterial("m", {1, 1, 1, 1});
    SceneBatch batch;
    batch.build(world, 1);
    const std::size_t cubes = batch.shape(MeshShape::Cube).size();
    // The ghost is added after build(), which refills the lists, and goes to the end of the cube
    // list, where back() finds it.
    batch.addGhost(cube.position());
    ASSERT_EQ(batch.shape(MeshShape::Cube).size(), cubes + 1);
    const MeshInstance& ghost = batch.shape(MeshShape::Cube).back();
    // Every side must exceed 0.5 x 1.02 = 0.51. At exactly 0.5 the faces of ghost and cube would
    // lie in the same planes and compete for the same depth.
    for (const float side : ghost.scale) {
        EXPECT_GT(side, 0.5f * 1.02f);
    }
}
