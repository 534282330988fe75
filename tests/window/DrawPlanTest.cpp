// What the 3D pass draws and in which order, on the CPU: every mesh wound so that its outside
// faces are the front faces the renderer keeps when it culls, seen through the scene's own
// cameras; opaque instances nearest first, transparent ones after them farthest first, what
// lies outside the view left out, and mirrored instances drawn unculled.

#include "frontend/sdl/render/DrawPlan.h"

#include "engine/World.h"
#include "frontend/sdl/render/Meshes.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <string>

using namespace zelk::window;
using engine::MeshShape;

namespace {

glm::vec3 corner(const MeshVertex& v) {
    return {v.position[0], v.position[1], v.position[2]};
}

const char* shapeNames[] = {"cube", "coin", "spike", "diamond"};

// A world with one camera at `eye` looking along the given angles.
struct CameraWorld {
    CameraWorld(engine::Vec3 eye, engine::Vec3 angles, bool orthographic) {
        engine::GameObject& cam = world.createObject("cam");
        cam.setTag("MainCamera");
        cam.setPosition(eye);
        cam.setEulerAngles(angles);
        cam.addCamera().orthographic = orthographic;
    }
    engine::World world;
};

engine::GameObject& addBox(engine::World& world, const engine::Material& m, engine::Vec3 at,
                           engine::Vec3 size = {1, 1, 1}) {
    engine::GameObject& o = world.createObject("box");
    o.setPosition(at);
    engine::MeshRenderer& r = o.addRenderer();
    r.size = size;
    r.material = &m;
    return o;
}

} // namespace

TEST(Meshes, EveryTriangleTurnsCounterClockwiseSeenFromOutsideItsMesh) {
    const MeshSet set = buildMeshSet();
    for (std::size_t s = 0; s < 4; ++s) {
        const MeshRange range = set.ranges[s];
        ASSERT_GT(range.count, 0) << shapeNames[s];
        ASSERT_EQ(range.count % 3, 0) << shapeNames[s];
        for (int t = range.first; t < range.first + range.count; t += 3) {
            const glm::vec3 a = corner(set.vertices[t]), b = corner(set.vertices[t + 1]),
                            c = corner(set.vertices[t + 2]);
            // Every shape is convex about its centre, so outwards is away from the origin.
            const glm::vec3 facing = glm::cross(b - a, c - a);
            EXPECT_GT(glm::dot(facing, (a + b + c) / 3.0f), 0)
                << shapeNames[s] << " triangle " << (t - range.first) / 3;
        }
    }
}

TEST(Meshes, FacesTowardsTheCameraAreTheFrontFacesTheRendererKeeps) {
    // Perspective and orthographic, from above as the game looks, from the side and from
    // below: a face whose outside looks at the camera keeps the winding the renderer calls
    // front, and one looking away has the other, so culling removes exactly the hidden faces.
    struct View {
        engine::Vec3 eye, angles;
        bool orthographic;
    } views[] = {
        {{-6, 9, -6}, {45, 45, 0}, false},
        {{-6, 9, -6}, {45, 45, 0}, true},
        {{0, 0, -8}, {0, 0, 0}, false},
        {{8, -5, 3}, {-30, -70, 10}, false},
    };
    const MeshSet set = buildMeshSet();
    for (const View& v : views) {
        CameraWorld scene(v.eye, v.angles, v.orthographic);
        SceneBatch batch;
        batch.build(scene.world, 540.0f / 960.0f);
        const glm::mat4& vp = batch.view().viewProjection;
        const glm::vec3 eye{v.eye.x, v.eye.y, v.eye.z};
        const glm::vec3 forward = SceneBatch::rotationFromEuler(v.angles) * glm::vec3(0, 0, 1);
        // The meshes turned and stretched, then put in front of the camera.
        const glm::mat3 turn = SceneBatch::rotationFromEuler({20, 35, -10});
        const glm::vec3 stretch{1.5f, 0.5f, 2.0f}, centre = eye + forward * 6.0f;
        int front = 0, back = 0;
        for (std::size_t s = 0; s < 4; ++s) {
            const MeshRange range = set.ranges[s];
            for (int t = range.first; t < range.first + range.count; t += 3) {
                glm::vec3 world[3];
                glm::vec2 screen[3];
                for (int k = 0; k < 3; ++k) {
                    world[k] = centre + turn * (corner(set.vertices[t + k]) * stretch);
                    const glm::vec4 clip = vp * glm::vec4(world[k], 1);
                    screen[k] = glm::vec2(clip) / clip.w;
                }
                const glm::vec3 outside = glm::cross(world[1] - world[0], world[2] - world[0]);
                const glm::vec3 toCamera =
                    v.orthographic ? -forward : eye - (world[0] + world[1] + world[2]) / 3.0f;
                const float facing = glm::dot(outside, toCamera);
                const glm::vec2 e1 = screen[1] - screen[0], e2 = screen[2] - screen[0];
                const float area = e1.x * e2.y - e1.y * e2.x; // > 0: counter-clockwise
                if (std::abs(facing) < 1e-4f || std::abs(area) < 1e-7f) {
                    continue; // edge-on
                }
                const bool clockwise = area < 0;
                const bool keptAsFront = clockwise == frontFacesClockwise;
                EXPECT_EQ(keptAsFront, facing > 0)
                    << shapeNames[s] << " triangle " << (t - range.first) / 3 << ", camera at "
                    << v.eye.x << " " << v.eye.y << " " << v.eye.z;
                (facing > 0 ? front : back)++;
            }
        }
        EXPECT_GT(front, 20);
        EXPECT_GT(back, 20);
    }
}

TEST(DrawPlan, OpaqueNearestFirstThenTransparentFarthestFirstThenParticles) {
    CameraWorld scene({0, 0, -10}, {0, 0, 0}, false);
    engine::World& world = scene.world;
    const engine::Material& solid = world.createMaterial("solid", {1, 0, 0, 1});
    const engine::Material& glass = world.createMaterial("glass", {0, 0, 1, 0.5f});
    // In the world's order: far, near, middle, for both kinds.
    for (float z : {20.0f, 2.0f, 10.0f}) {
        addBox(world, solid, {0, 0, z});
        addBox(world, glass, {1, 0, z});
    }
    engine::GameObject& coin = addBox(world, solid, {0, 1, 5});
    coin.renderer()->shape = MeshShape::Coin;
    world.createObject("fx").addParticles().age = 0.5f;

    SceneBatch batch;
    batch.build(world, 1);
    DrawPlan plan;
    plan.build(batch);
    const auto z = [&](std::size_t i) { return plan.instances()[i].position[2]; };
    const InstanceRange cubes = plan.opaque(0), glassCubes = plan.transparent(0);
    ASSERT_EQ(cubes.count, 3u);
    EXPECT_EQ(z(cubes.first), 2.0f);
    EXPECT_EQ(z(cubes.first + 1), 10.0f);
    EXPECT_EQ(z(cubes.first + 2), 20.0f);
    ASSERT_EQ(plan.opaque(1).count, 1u);
    ASSERT_EQ(glassCubes.count, 3u);
    EXPECT_EQ(z(glassCubes.first), 20.0f);
    EXPECT_EQ(z(glassCubes.first + 2), 2.0f);
    EXPECT_EQ(plan.transparent(1).count, 0u);
    for (std::size_t i = glassCubes.first; i < glassCubes.first + glassCubes.count; ++i) {
        EXPECT_LT(plan.instances()[i].colour[3], 1.0f);
    }
    // Every opaque range comes before every transparent one; the particles come last.
    EXPECT_GT(glassCubes.first, plan.opaque(1).first);
    EXPECT_EQ(plan.particles().count, batch.particles().size());
    EXPECT_EQ(plan.particles().first + plan.particles().count, plan.instances().size());
    EXPECT_FALSE(cubes.mirrored);
}

TEST(DrawPlan, WhatLiesOutsideTheViewIsLeftOutAndAMirroredInstanceTurnsCullingOff) {
    CameraWorld scene({0, 0, -10}, {0, 0, 0}, false);
    engine::World& world = scene.world;
    const engine::Material& solid = world.createMaterial("solid", {1, 1, 1, 1});
    struct Case {
        engine::Vec3 at, size;
        bool drawn;
    } cases[] = {
        {{0, 0, 0}, {1, 1, 1}, true},      // straight ahead
        {{0, 0, -20}, {1, 1, 1}, false},   // behind the camera
        {{0, 0, -10.2f}, {1, 1, 1}, true}, // around the camera, through the near plane
        {{200, 0, 0}, {1, 1, 1}, false},   // far to the right
        {{6.2f, 0, 0}, {1, 1, 1}, true},   // its corner reaches into the view
        {{0, 0, 400}, {1, 1, 1}, false},   // beyond the far plane
        {{0, 40, 0}, {100, 100, 1}, true}, // off-centre but big enough to reach in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(cases)));
        addBox(world, solid, c.at, c.size);
    }
    SceneBatch batch;
    batch.build(world, 1);
    const auto planes = DrawPlan::viewPlanes(batch.view().viewProjection);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(DrawPlan::inView(batch.shape(MeshShape::Cube)[i], planes), cases[i].drawn)
            << "case " << i;
    }
    DrawPlan plan;
    plan.build(batch);
    EXPECT_EQ(plan.opaque(0).count, 4u);
    EXPECT_FALSE(plan.opaque(0).mirrored);

    addBox(world, solid, {0, 0, 3}, {-1, 1, 1});
    batch.build(world, 1);
    plan.build(batch);
    EXPECT_EQ(plan.opaque(0).count, 5u);
    EXPECT_TRUE(plan.opaque(0).mirrored);

    // Particles are culled the same way: a system ahead keeps every spark, one behind the
    // camera none, one whose sparks fly across the view's edge only those inside.
    const auto sparksDrawn = [&](engine::Vec3 at) {
        engine::GameObject& fx = world.createObject("fx");
        fx.setPosition(at);
        engine::ParticleSystem& ps = fx.addParticles();
        ps.age = 0.5f;
        batch.build(world, 1);
        plan.build(batch);
        const std::size_t all = batch.particles().size();
        const std::size_t drawn = plan.particles().count;
        fx.setActive(false);
        return std::pair(drawn, all);
    };
    const auto [ahead, aheadAll] = sparksDrawn({0, 0, 5});
    EXPECT_GT(aheadAll, 0u);
    EXPECT_EQ(ahead, aheadAll);
    EXPECT_EQ(sparksDrawn({0, 0, -30}).first, 0u);
    // 15 ahead of the camera, whose view is 60 degrees wide, the edge is at x = 15 tan 30.
    const auto [edge, edgeAll] = sparksDrawn({8.66f, 0, 5});
    EXPECT_GT(edge, 0u);
    EXPECT_LT(edge, edgeAll);
    EXPECT_EQ(plan.particles().first + plan.particles().count, plan.instances().size());
}
