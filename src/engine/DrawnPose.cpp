#include "engine/DrawnPose.h"

#include "engine/World.h"

namespace engine {

namespace {

// How far the body is drawn from where it is now.
Vec3 drawnOffset(const GameObject& owner, const RigidBody& body) {
    const StepPose& pose = body.lastStep();
    const Time& time = owner.world().time();
    const Vec3 now = owner.position();
    if (pose.step != time.fixedStepCount || !(now == pose.after)) {
        return {0, 0, 0};
    }
    const float t = time.stepFraction();
    const Vec3 drawn = pose.before + (pose.after - pose.before) * t;
    return drawn - now;
}

} // namespace

Vec3 drawnPosition(const GameObject& object) {
    Vec3 drawn = object.position();
    if (const Camera* lens = object.camera()) {
        drawn = drawn + lens->drawnOffset;
    }
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (const RigidBody* body = o->rigidBody()) {
            return drawn + drawnOffset(*o, *body);
        }
    }
    return drawn;
}

} // namespace engine
