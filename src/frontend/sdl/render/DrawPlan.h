#pragma once
// What the 3D pass uploads and in which order, worked out on the CPU from a SceneBatch, so a
// software rasteriser shades each pixel about once:
//   - instances wholly outside the view are left out, particles too;
//   - opaque instances (alpha 1) are drawn first, per shape, nearest first, without blending,
//     so the depth test rejects what they hide before it is shaded;
//   - transparent ones come after the sky, per shape, farthest first, blended over it;
//   - the particles last, in the batch's order.
// Back faces are culled for every shape; a shape with a mirrored instance (a size with an odd
// number of negative axes, whose faces turn the other way) is drawn without culling instead.
// No GL here. The arrays keep their memory, so a steady frame allocates nothing.

#include "frontend/sdl/render/SceneBatch.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelk::window {

// The view flips Z (the scene is left-handed, GL right-handed), so a face that is counter-
// clockwise seen from outside its mesh, as every mesh is built, is clockwise on the screen.
inline constexpr bool frontFacesClockwise = true;

struct InstanceRange {
    std::size_t first = 0, count = 0; // in DrawPlan::instances()
    bool mirrored = false;            // holds a mirrored instance: draw without culling
};

class DrawPlan {
public:
    DrawPlan();

    void build(const SceneBatch& batch);

    // The frame's instances in upload order: opaque shapes, transparent shapes, particles.
    const std::vector<MeshInstance>& instances() const { return instances_; }
    const InstanceRange& opaque(std::size_t shape) const { return opaque_[shape]; }
    const InstanceRange& transparent(std::size_t shape) const { return transparent_[shape]; }
    const InstanceRange& particles() const { return particles_; }

    // True when a unit mesh with this instance's placement may cover a pixel of the view.
    static bool inView(const MeshInstance& m, const std::array<glm::vec4, 6>& planes);
    // The six planes of the view volume, pointing inwards, from a view-projection matrix.
    static std::array<glm::vec4, 6> viewPlanes(const glm::mat4& viewProjection);

private:
    struct SortKey {
        float distance; // squared, from the camera
        std::uint32_t index;
    };
    // Appends the instances of `list` in view that are opaque (or transparent), sorted.
    InstanceRange append(const std::vector<MeshInstance>& list, bool opaque,
                         const std::array<glm::vec4, 6>& planes, glm::vec3 camera);

    std::vector<MeshInstance> instances_;
    std::vector<SortKey> keys_;
    std::array<InstanceRange, meshShapeCount> opaque_{}, transparent_{};
    InstanceRange particles_;
};

} // namespace zelk::window
