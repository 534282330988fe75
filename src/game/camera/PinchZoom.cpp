/*
 * Turns the change in distance between two touches, now and before their last movement, into a new
 * size or field of view for this object's camera.
 */
#include "game/camera/PinchZoom.h"

#include "engine/World.h"

#include <algorithm>
#include <cmath>

namespace zelk {

void PinchZoom::start() {
    camera = gameObject().camera();
}

void PinchZoom::update() {
    const engine::Input& input = world().input();
    if (!camera || input.touchCount() != 2) {
        return;
    }
    const engine::Touch& t0 = input.touch(0);
    const engine::Touch& t1 = input.touch(1);
    const float previous =
        std::hypot((t0.x - t0.dx) - (t1.x - t1.dx), (t0.y - t0.dy) - (t1.y - t1.dy));
    const float current = std::hypot(t0.x - t1.x, t0.y - t1.y);
    // Negative when the fingers spread: going from 100 to 140 pixels apart gives -40, which at a
    // speed of 0.5 narrows the field of view by 20 degrees.
    const float change = previous - current;
    if (camera->orthographic) {
        camera->orthographicSize =
            std::max(camera->orthographicSize + change * orthoZoomSpeed, 0.1f);
    } else {
        camera->fieldOfView =
            std::clamp(camera->fieldOfView + change * perspectiveZoomSpeed, 0.1f, 179.9f);
    }
}

} // namespace zelk
