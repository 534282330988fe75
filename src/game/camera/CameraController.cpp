#include "game/camera/CameraController.h"

#include "engine/DrawnPose.h"
#include "engine/World.h"

#include <cmath>

namespace zelk {

// The window draws the cube up to one fixed step behind where it is. The follow is linear, so
// the same follow applied to that lag, added to the camera, is the camera that follows the
// drawn cube: the view moves with what is drawn and picks up no ripple from the steps.
void CameraController::followDrawnCube() {
    engine::Camera* lens = jibunXform->camera();
    if (!lens) {
        return;
    }
    const engine::Vec3 lag = engine::drawnPosition(*Playah) - Playah->position();
    const engine::Vec3 was = lens->drawnOffset;
    lens->drawnOffset = {engine::lerp(was.x, lag.x, t_), engine::lerp(was.y, lag.y, t2_),
                         engine::lerp(was.z, lag.z, t_)};
}

void CameraController::lateUpdate() {
    if (!jibunXform || !Playah) {
        return;
    }
    tempoVect = Playah->position() - ultimateDiffVect;
    const engine::Vec3 here = jibunXform->localPosition();
    lerpXVal = engine::lerp(here.x, tempoVect.x, t_);
    lerpYVal = engine::lerp(here.y, tempoVect.y, t2_);
    lerpZVal = engine::lerp(here.z, tempoVect.z, t_);
    followDrawnCube();
    const float dt = world().time().deltaTime;
    t_ = 1.0f - std::pow(0.5f, dt * speed1);
    t2_ = 1.0f - std::pow(0.5f, dt * speed2);
    jibunXform->setLocalPosition({lerpXVal, lerpYVal, lerpZVal});
}

} // namespace zelk
