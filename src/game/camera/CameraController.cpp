#include "game/camera/CameraController.h"

#include "engine/World.h"

#include <cmath>

namespace zelk {

void CameraController::lateUpdate() {
    if (!jibunXform || !Playah) {
        return;
    }
    tempoVect = Playah->position() - ultimateDiffVect;
    const engine::Vec3 here = jibunXform->localPosition();
    lerpXVal = engine::lerp(here.x, tempoVect.x, t_);
    lerpYVal = engine::lerp(here.y, tempoVect.y, t2_);
    lerpZVal = engine::lerp(here.z, tempoVect.z, t_);
    const float dt = world().time().deltaTime;
    t_ = 1.0f - std::pow(0.5f, dt * speed1);
    t2_ = 1.0f - std::pow(0.5f, dt * speed2);
    jibunXform->setLocalPosition({lerpXVal, lerpYVal, lerpZVal});
}

} // namespace zelk
