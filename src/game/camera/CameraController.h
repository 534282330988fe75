#pragma once
// Follows the cube from behind and above: after every frame's updates the camera closes a
// frame-rate independent fraction of the distance to the cube less a fixed offset, with one
// rate for x and z and another for height. The camera is never turned. Its lens is drawn
// following the cube's drawn pose the same way (presentation only).

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
}

namespace zelk {

class CameraController : public engine::Behaviour {
public:
    engine::GameObject* jibunXform = nullptr; // the camera's own placement
    engine::GameObject* Playah = nullptr;     // the cube
    float speed1 = 0;                         // halvings per second, x and z
    float speed2 = 0;                         // halvings per second, y

    void lateUpdate() override;

    float t() const { return t_; }
    float t2() const { return t2_; }

private:
    void followDrawnCube();

    engine::Vec3 tempoVect{0, 0, 0};
    engine::Vec3 ultimateDiffVect{6.7f, -6, 7};
    float lerpXVal = 0, lerpYVal = 0, lerpZVal = 0;
    // The factors are worked out for the next frame, so the first frame does not move.
    float t_ = 0;
    float t2_ = 0;
};

} // namespace zelk
