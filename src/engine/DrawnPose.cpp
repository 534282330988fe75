#include "engine/DrawnPose.h"

#include "engine/World.h"

namespace engine {

namespace {

// How far the body is drawn from where it is now: back by the part of its latest step's move
// that game time has not yet run through.
Vec3 drawnOffset(const GameObject& owner, const RigidBody& body) {
    const StepPose& pose = body.lastStep();
    const Time& time = owner.world().time();
    if (pose.step != time.fixedStepCount) {
        return {0, 0, 0};
    }
    return (pose.before - pose.after) * (1.0f - time.stepFraction());
}

} // namespace

Vec3 drawnPosition(const GameObject& object) {
    Vec3 drawn = object.position();
    if (const Camera* lens = object.camera()) {
        drawn = drawn + lens->drawnOffset + lens->shakeOffset;
    }
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (const RigidBody* body = o->rigidBody()) {
            return drawn + drawnOffset(*o, *body);
        }
    }
    return drawn;
}

} // namespace engine
