#include "frontend/sdl/render/DrawPlan.h"

#include <algorithm>
#include <cmath>

namespace zelk::window {

namespace {

bool isOpaque(const MeshInstance& m) {
    return m.colour[3] >= 1.0f;
}

bool isMirrored(const MeshInstance& m) {
    return m.scale[0] * m.scale[1] * m.scale[2] < 0;
}

} // namespace

DrawPlan::DrawPlan() {
    instances_.reserve(4096);
    keys_.reserve(4096);
}

std::array<glm::vec4, 6> DrawPlan::viewPlanes(const glm::mat4& viewProjection) {
    // A point p is inside when -w <= x, y, z <= w for clip = M p: each bound is the plane
    // (row w +- row x/y/z) . p >= 0.
    const glm::mat4 t = glm::transpose(viewProjection); // t[i] is row i of the matrix
    std::array<glm::vec4, 6> planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1],
                                       t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (glm::vec4& p : planes) {
        const float length = glm::length(glm::vec3(p));
        if (length > 0) {
            p /= length;
        }
    }
    return planes;
}

bool DrawPlan::inView(const MeshInstance& m, const std::array<glm::vec4, 6>& planes) {
    // Every mesh fits in the unit cube about its origin, so the sphere through the scaled
    // cube's corners holds it, however it is turned.
    const glm::vec3 centre{m.position[0], m.position[1], m.position[2]};
    const float radius = 0.5f * glm::length(glm::vec3(m.scale[0], m.scale[1], m.scale[2]));
    for (const glm::vec4& p : planes) {
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) {
            return false;
        }
    }
    return true;
}

InstanceRange DrawPlan::append(const std::vector<MeshInstance>& list, bool opaque,
                               const std::array<glm::vec4, 6>& planes, glm::vec3 camera) {
    keys_.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const MeshInstance& m = list[i];
        if (isOpaque(m) != opaque || !inView(m, planes)) {
            continue;
        }
        const glm::vec3 d = glm::vec3(m.position[0], m.position[1], m.position[2]) - camera;
        keys_.push_back({glm::dot(d, d), static_cast<std::uint32_t>(i)});
    }
    // The list's order breaks ties, so the same scene is always drawn the same way.
    if (opaque) {
        std::sort(keys_.begin(), keys_.end(), [](const SortKey& a, const SortKey& b) {
            return a.distance < b.distance || (a.distance == b.distance && a.index < b.index);
        });
    } else {
        std::sort(keys_.begin(), keys_.end(), [](const SortKey& a, const SortKey& b) {
            return a.distance > b.distance || (a.distance == b.distance && a.index < b.index);
        });
    }
    InstanceRange range{instances_.size(), keys_.size(), false};
    for (const SortKey& k : keys_) {
        const MeshInstance& m = list[k.index];
        range.mirrored = range.mirrored || isMirrored(m);
        instances_.push_back(m);
    }
    return range;
}

void DrawPlan::build(const SceneBatch& batch) {
    instances_.clear();
    const std::array<glm::vec4, 6> planes = viewPlanes(batch.view().viewProjection);
    const glm::vec3 camera = batch.view().cameraPosition;
    for (bool opaque : {true, false}) {
        auto& ranges = opaque ? opaque_ : transparent_;
        for (std::size_t s = 0; s < meshShapeCount; ++s) {
            ranges[s] =
                append(batch.shape(static_cast<engine::MeshShape>(s)), opaque, planes, camera);
        }
    }
    particles_ = {instances_.size(), 0, false};
    for (const MeshInstance& m : batch.particles()) {
        if (inView(m, planes)) {
            instances_.push_back(m);
        }
    }
    particles_.count = instances_.size() - particles_.first;
}

} // namespace zelk::window
