/*
 * Holds a scene object's place in the hierarchy, its components and its behaviours, and passes
 * changes on to the world's active lists, physics and UI. Activity flows down from parent to child
 * through refreshActive(), which runs the hooks where the state really changes. Placement is
 * stored relative to the parent and world values are worked out by walking up; a placement version
 * lets a collider reuse its last world box. Until hooksReady_ is set, activation and attaching
 * update state but call no hooks.
 */
#include "engine/GameObject.h"

#include "engine/World.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float degreesToRadians = 3.14159265358979f / 180.0f;

Vec3 turnByYaw(Vec3 v, float yawDegrees) {
    if (yawDegrees == 0.0f) {
        return v;
    }
    float c, s;
    const float quarters = yawDegrees / 90.0f;
    if (quarters == std::floor(quarters)) { // exact for quarter turns
        // The remainder keeps the sign of a negative number, hence the + 4: yaw -90 gives -1, then
        // 3, so c = 0 and s = -1.
        const long q = ((static_cast<long>(quarters) % 4) + 4) % 4;
        c = q == 0 ? 1.0f : (q == 2 ? -1.0f : 0.0f);
        s = q == 1 ? 1.0f : (q == 3 ? -1.0f : 0.0f);
    } else {
        const float a = yawDegrees * degreesToRadians;
        c = std::cos(a);
        s = std::sin(a);
    }
    // A positive yaw turns +X towards -Z (clockwise seen from above, left-handed axes).
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}
} // namespace

// The name is kept by address, so the string must outlive the object.
GameObject::GameObject(World& world, const std::string& name)
    : world_(&world), blocks_(&world.blocks()), name_(&name),
      children_(PoolAllocator<GameObject*>(world.blocks())),
      behaviours_(PoolAllocator<std::unique_ptr<Behaviour>>(world.blocks())),
      colliders_(PoolAllocator<std::unique_ptr<BoxCollider>>(world.blocks())) {}

GameObject::~GameObject() = default;

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    activeSelf_ = active;
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Stops where the result is unchanged, as the children depend only on this flag: a child switched
// off itself stays inactive when its parent comes on, and its subtree is not walked.
void GameObject::refreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) {
        return;
    }
    // Set before anything is told or any hook runs, since they may read it, as AudioSource::play()
    // does.
    activeInHierarchy_ = now;
    world_->activeLists().activityChanged(*this);
    if (!colliders_.empty() || body_) {
        world_->physics().boxesChanged(*this);
    }
    if (now) {
        becameActive();
    } else {
        becameInactive();
    }
    for (GameObject* child : children_) {
        child->refreshActive(now);
    }
}

void GameObject::becameActive() {
    if (!hooksReady_) {
        return;
    }
    if (particles_) {
        particles_->age = 0;
    }
    runEnabledHooks();
}

void GameObject::runEnabledHooks() {
    if (animator_) {
        animator_->restart();
    }
    // The behaviours there are now: one an enabled hook adds is enabled by being added.
    const std::size_t count = behaviours_.size();
    // Walks by index because a hook may attach a behaviour and make the vector move its storage;
    // the behaviour itself stays where it is.
    for (std::size_t i = 0; i < count && activeInHierarchy_; ++i) { // a hook may switch it off
        Behaviour& b = *behaviours_[i];
        b.enabled();
        world_->queueStart(b);
    }
    if (audio_ && audio_->playOnEnable && activeInHierarchy_) {
        audio_->play();
    }
}

void GameObject::becameInactive() {
    if (!hooksReady_) {
        return;
    }
    world_->routines().stopAllOf(*this);
    for (auto& b : behaviours_) {
        b->disabled();
    }
}

// The local placement is kept, so the object moves in the world with its new parent. The parent
// must not be a descendant, or the walks up would not end.
void GameObject::setParent(GameObject* parent) {
    if (parent_ == parent) {
        return;
    }
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
    }
    world_->physics().layoutChanged(); // the boxes' bodies may be others now
    noteSubtreePlacementChange();
    // Last, so that hooks run with the new tree already in place.
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Yaws are summed without wrapping: 270 under 180 gives 450. The parents' pitch and roll play no
// part.
float GameObject::worldYaw() const {
    float yaw = localEuler_.y;
    for (const GameObject* p = parent_; p; p = p->parent_) {
        yaw += p->localEuler_.y;
    }
    return yaw;
}

// With the parent at (10, 0, 0) and yaw 90, a local (1, 0, 0) lands at (10, 0, -1).
Vec3 GameObject::position() const {
    const Vec3 local = localPosition_ + animationOffset_;
    if (!parent_) {
        return local;
    }
    return parent_->position() + turnByYaw(local, parent_->worldYaw());
}

// The inverse of position(). The animation offset is taken out so that position() gives back the
// point asked for: a root with offset y 2 set to y 5 stores 3.
void GameObject::setPosition(Vec3 world) {
    notePlacementChange();
    notePositionChange();
    if (!parent_) {
        localPosition_ = world - animationOffset_;
        return;
    }
    const Vec3 relative = turnByYaw(world - parent_->position(), -parent_->worldYaw());
    localPosition_ = relative - animationOffset_;
}

Vec3 GameObject::eulerAngles() const {
    Vec3 e = localEuler_;
    e.y = worldYaw();
    return e;
}

void GameObject::setEulerAngles(Vec3 worldDegrees) {
    localEuler_ = worldDegrees;
    // Only yaw is relative to the parent: world 120 under 90 stores 30.
    if (parent_) {
        localEuler_.y -= parent_->worldYaw();
    }
    noteSubtreePlacementChange();
}

void GameObject::setLocalEulerAngles(Vec3 degrees) {
    localEuler_ = degrees;
    noteSubtreePlacementChange();
}

// Descendants take their world placement from this object, so each must be noted too; worldBox()
// would otherwise go on returning a box from before the turn.
void GameObject::noteSubtreePlacementChange() {
    notePlacementChange();
    bumpPlacementVersion();
    for (GameObject* child : children_) {
        child->noteSubtreePlacementChange();
    }
}

void GameObject::attach(std::unique_ptr<Behaviour> behaviour, std::uint8_t hooks) {
    Behaviour& b = *behaviour;
    b.object_ = this;
    b.world_ = world_;
    // The place on the object goes in the low bits, so key_ must have them clear for keys to be
    // unique and in order.
    b.key_ = key_ | behaviours_.size();
    b.hooks_ = hooks;
    behaviours_.push_back(std::move(behaviour));
    if (hooksReady_) {
        b.createdDone_ = true;
        b.created();
        // Tested after created(), which may have switched the object off.
        if (activeInHierarchy_) {
            b.enabled();
            world_->queueStart(b);
        }
    }
}

BoxCollider& GameObject::addCollider(Vec3 size, Vec3 center, bool isTrigger) {
    std::unique_ptr<BoxCollider> collider(new (*blocks_) BoxCollider());
    collider->size_ = size;
    collider->center_ = center;
    collider->isTrigger_ = isTrigger;
    collider->object_ = this;
    collider->id_ = world_->nextColliderId();
    colliders_.push_back(std::move(collider));
    world_->physics().boxesChanged(*this);
    world_->activeLists().componentsChanged(*this);
    return *colliders_.back();
}

// A second call destroys the former body, so references to it end here. The animator, renderer,
// particles and camera below are replaced the same way.
RigidBody& GameObject::addRigidBody() {
    body_.reset(new (*blocks_) RigidBody());
    body_->object_ = this;
    world_->physics().layoutChanged();
    world_->activeLists().bodyAdded(*this);
    world_->activeLists().componentsChanged(*this);
    return *body_;
}

Animator& GameObject::addAnimator() {
    animator_.reset(new (*blocks_) Animator());
    animator_->object_ = this;
    world_->activeLists().componentsChanged(*this);
    return *animator_;
}

MeshRenderer& GameObject::addRenderer() {
    renderer_.reset(new (*blocks_) MeshRenderer());
    return *renderer_;
}

ParticleSystem& GameObject::addParticles() {
    particles_.reset(new (*blocks_) ParticleSystem());
    world_->activeLists().componentsChanged(*this);
    return *particles_;
}

Camera& GameObject::addCamera() {
    camera_.reset(new (*blocks_) Camera());
    return *camera_;
}

UiElement& GameObject::addUi(UiKind kind, UiRect rect) {
    if (ui_) {
        // Must come before the reset below, which destroys the old element.
        world_->ui().forgetElement(*ui_);
    }
    ui_.reset(new (*blocks_) UiElement());
    ui_->kind = kind;
    ui_->rect = rect;
    ui_->object_ = this;
    if (kind == UiKind::Text) {
        ui_->raycastTarget = false;
    }
    world_->registerNewUi(*ui_);
    return *ui_;
}

AudioSource& GameObject::addAudio(std::string_view clip) {
    if (audio_) {
        *audio_ = AudioSource{}; // in place: a device may hold the source's address
    } else {
        audio_.reset(new (*blocks_) AudioSource());
    }
    audio_->clip = clip;
    // Set again in both cases, as the assignment above clears them; play() does nothing without an
    // object and a device.
    audio_->object_ = this;
    audio_->device_ = &world_->audio();
    return *audio_;
}

void GameObject::keepAcrossLoads() {
    GameObject* root = this;
    while (root->parent_) {
        root = root->parent_;
    }
    // Only the root is marked, whichever object of the tree the call came through.
    root->kept_ = true;
}

Aabb BoxCollider::worldBox() const {
    // Bit for bit: a -0 center is another input than 0.
    const auto same = [](const Vec3& a, const Vec3& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    // center_ and size_ are compared as well as the version, so a change to either gives a new box
    // even if the object has not moved.
    if (boxKnown_ && boxVersion_ == object_->placementVersion() && same(boxCenter_, center_) &&
        same(boxSize_, size_)) {
        return box_;
    }
    box_ = placedBox();
    boxCenter_ = center_;
    boxSize_ = size_;
    boxVersion_ = object_->placementVersion();
    boxKnown_ = true;
    return box_;
}

Aabb BoxCollider::placedBox() const {
    const GameObject& o = *object_;
    const float yaw = o.worldYaw();
    Vec3 c = center_, half = size_ * 0.5f;
    // Quarter turns swap the horizontal extents; other angles use the nearest quarter turn.
    // Most boxes are not turned at all, and then nothing turns.
    if (yaw != 0.0f) {
        const long quarter = std::lround(yaw / 90.0f);
        // Not `== 1`, because -1 % 2 is -1. For size (4, 2, 1) at yaw 90, half goes from (2, 1,
        // 0.5) to (0.5, 1, 2).
        if (quarter % 2 != 0) {
            half = {half.z, half.y, half.x};
        }
        // Turned by the rounded angle, not the real yaw, to agree with the extents: yaw 50 counts
        // as 90, yaw 30 as 0.
        c = turnByYaw(c, static_cast<float>(quarter) * 90.0f);
    }
    const Vec3 p = o.position() + c;
    return {p - half, p + half};
}

} // namespace engine
