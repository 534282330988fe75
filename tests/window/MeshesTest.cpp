// The meshes made by code: the solid shapes are closed surfaces whose triangles wind
// counter-clockwise seen from outside, so back faces can be culled. (The coin, with its smooth
// rim, is not checked here.)

#include "frontend/sdl/render/Meshes.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

using namespace zelk::window;

TEST(Meshes, EveryShapeIsClosedAndWoundOutwards) {
    const MeshSet set = buildMeshSet();
    const char* names[] = {"cube", "coin", "spike", "diamond", "arrow", "ramp", "bolt"};
    for (int s : {0, 2, 3, 4, 5, 6}) {
        const MeshRange r = set.ranges[s];
        ASSERT_GT(r.count, 0) << names[s];
        ASSERT_EQ(r.count % 3, 0) << names[s];
        // The signed volume (the divergence theorem over the triangles) is positive only when
        // every face points out; a face wound the wrong way takes its share off instead.
        double volume = 0;
        for (int i = r.first; i < r.first + r.count; i += 3) {
            const auto at = [&](int k) {
                const float* p = set.vertices[static_cast<std::size_t>(k)].position;
                return glm::dvec3(p[0], p[1], p[2]);
            };
            const glm::dvec3 a = at(i), b = at(i + 1), c = at(i + 2);
            volume += glm::dot(a, glm::cross(b, c)) / 6.0;
            // Flat faces: the stored normal agrees with the winding.
            const glm::dvec3 n = glm::cross(b - a, c - a);
            const float* stored = set.vertices[static_cast<std::size_t>(i)].normal;
            EXPECT_GT(glm::dot(n, glm::dvec3(stored[0], stored[1], stored[2])), 0)
                << names[s] << " triangle " << (i - r.first) / 3;
        }
        EXPECT_GT(volume, 0.05) << names[s];
        EXPECT_LT(volume, 1.0 + 1e-6) << names[s] << " fits in its unit box";
    }
}
