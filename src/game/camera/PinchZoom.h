#pragma once
// Two fingers zoom the camera on this object: spreading them zooms in, pinching zooms out.

#include "engine/Behaviour.h"

namespace engine {
struct Camera;
}

namespace zelk {

class PinchZoom : public engine::Behaviour {
public:
    float perspectiveZoomSpeed = 0.5f; // degrees of field of view per pixel
    float orthoZoomSpeed = 0.5f;       // units of orthographic size per pixel

    void start() override;
    void update() override;

private:
    engine::Camera* camera = nullptr;
};

} // namespace zelk
