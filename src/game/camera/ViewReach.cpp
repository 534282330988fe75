/*
 * Projects world points through a camera pose and measures how much of a straight path stays in
 * view. A LensPose goes through viewPoint for each point, and trackAhead samples points along a
 * heading, then narrows down the edge.
 */
#include "game/camera/ViewReach.h"

#include "engine/DrawnPose.h"
#include "engine/GameObject.h"
#include "engine/Rendering.h"

#include <cmath>

namespace zelk {

namespace {

constexpr float toRadians = 3.14159265f / 180.0f;

bool inView(const LensPose& pose, engine::Vec3 world) {
    float x = 0, y = 0;
    return viewPoint(pose, world, x, y) && std::abs(x) <= 1 && std::abs(y) <= 1;
}

} // namespace

LensPose drawnLensPose(const engine::GameObject& cameraObject, const engine::Camera& lens,
                       float aspect) {
    return {engine::drawnPosition(cameraObject), cameraObject.eulerAngles(), lens.fieldOfView,
            aspect};
}

bool viewPoint(const LensPose& pose, engine::Vec3 world, float& x, float& y) {
    const engine::Vec3 a = pose.eulerDegrees;
    engine::Vec3 v = world - pose.eye;
    const float cy = std::cos(a.y * toRadians), sy = std::sin(a.y * toRadians);
    // The turns are undone in the reverse of the order they were applied, yaw first and roll last;
    // another order gives wrong coordinates once two angles are nonzero.
    v = {cy * v.x - sy * v.z, v.y, sy * v.x + cy * v.z}; // undo the yaw
    const float cp = std::cos(a.x * toRadians), sp = std::sin(a.x * toRadians);
    v = {v.x, cp * v.y + sp * v.z, -sp * v.y + cp * v.z}; // undo the pitch
    const float cr = std::cos(a.z * toRadians), sr = std::sin(a.z * toRadians);
    v = {cr * v.x + sr * v.y, -sr * v.x + cr * v.y, v.z}; // undo the roll
    // Rejects points behind or almost at the eye before the divisions by v.z; x and y are then
    // left unwritten.
    if (v.z <= 0.01f) {
        return false;
    }
    // At 60 degrees f is about 1.732, so a point at depth 10 reaches the top edge at height 5.77.
    const float f = 1.0f / std::tan(pose.fieldOfView * 0.5f * toRadians);
    x = f / pose.aspect * v.x / v.z;
    y = f * v.y / v.z;
    return true;
}

float trackAhead(const LensPose& pose, engine::Vec3 from, engine::Vec3 heading, float limit) {
    // A straight line leaves a convex view once: walk out to the first point outside, then
    // close in on the edge.
    const auto at = [&](float s) {
        return engine::Vec3{from.x + heading.x * s, from.y + heading.y * s, from.z + heading.z * s};
    };
    if (!inView(pose, from)) {
        return 0;
    }
    // A negative `outside` means no sample has left the view yet.
    float inside = 0, outside = -1;
    for (float s = 0.25f; s <= limit; s += 0.25f) {
        if (!inView(pose, at(s))) {
            outside = s;
            break;
        }
        inside = s;
    }
    if (outside < 0) {
        return limit;
    }
    // Twenty halvings shrink the 0.25 bracket to under a millionth of a unit; `inside` stays a
    // distance that tested in view.
    for (int n = 0; n < 20; ++n) {
        const float mid = (inside + outside) * 0.5f;
        (inView(pose, at(mid)) ? inside : outside) = mid;
    }
    return inside;
}

} // namespace zelk
