#pragma once
// Where a camera shows a world point, with the same turn and perspective the window draws with,
// and how far along the track ahead of the cube the view reaches. Used to place readouts over
// the scene and to measure what the player sees of the road.

#include "engine/Math.h"

namespace engine {
class GameObject;
struct Camera;
} // namespace engine

namespace zelk {

struct LensPose {
    engine::Vec3 eye;
    engine::Vec3 eulerDegrees; // yaw about Y, pitch about X, roll about Z; roll applied first
    float fieldOfView = 60;    // degrees, vertical
    float aspect = 1;          // width over height
};

// The pose the window draws `cameraObject` from this frame.
LensPose drawnLensPose(const engine::GameObject& cameraObject, const engine::Camera& lens,
                       float aspect);

// Normalised device coordinates of `world`: -1 to 1 across the view, +1 at the top. False when
// the point is not in front of the eye.
bool viewPoint(const LensPose& pose, engine::Vec3 world, float& x, float& y);

// How far from `from` along the unit vector `heading` every point stays in view, up to `limit`
// (0 when `from` itself is out of view).
float trackAhead(const LensPose& pose, engine::Vec3 from, engine::Vec3 heading, float limit);

} // namespace zelk
