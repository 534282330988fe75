#include "engine/Physics.h"

#include "engine/World.h"

#include <algorithm>
#include <optional>

namespace engine {

bool overlaps(const Aabb& a, const Aabb& b, float tolerance) {
    return a.min.x < b.max.x + tolerance && b.min.x < a.max.x + tolerance &&
           a.min.y < b.max.y + tolerance && b.min.y < a.max.y + tolerance &&
           a.min.z < b.max.z + tolerance && b.min.z < a.max.z + tolerance;
}

namespace {
// The object that owns a collider's body: the collider's object or its nearest ancestor with a
// rigid body.
GameObject* bodyOwner(GameObject& object) {
    for (GameObject* o = &object; o; o = o->parent()) {
        if (o->rigidBody()) {
            return o;
        }
    }
    return nullptr;
}

float axis(const Vec3& v, int a) {
    return a == 0 ? v.x : (a == 1 ? v.y : v.z);
}
float& axis(Vec3& v, int a) {
    return a == 0 ? v.x : (a == 1 ? v.y : v.z);
}

// Whether two boxes overlap on axis `a` by more than `slop`: boxes that only touch, or sink into
// each other by less, do not block each other's sideways moves.
bool overlapBeyondSlop(const Aabb& p, const Aabb& q, int a, float slop) {
    return axis(p.min, a) < axis(q.max, a) - slop && axis(q.min, a) < axis(p.max, a) - slop;
}
} // namespace

PhysicsWorld::PhysicsWorld(World& world) : world_(world) {
    bodies_.reserve(16);
    all_.reserve(8192);
    solids_.reserve(4096);
    bodyBoxes_.reserve(64);
    carried_.reserve(64);
    contacts_.reserve(256);
    nextContacts_.reserve(256);
    events_.reserve(256);
}

void PhysicsWorld::gatherColliders() {
    bodies_.clear();
    solids_.clear();
    all_.clear();
    for (const auto& listed : world_.activeLists().physicsObjects().entries()) {
        GameObject* object = listed.item;
        if (!object->activeInHierarchy() || object->pendingRemoval()) {
            continue;
        }
        if (RigidBody* body = object->rigidBody()) {
            bodies_.push_back(body);
        }
        for (const auto& collider : object->colliders()) {
            if (!collider->enabled) {
                continue;
            }
            if (!collider->isTrigger) {
                solids_.push_back(static_cast<std::uint32_t>(all_.size()));
            }
            // Made in place and filled below: a whole entry built on the stack and copied in
            // made every push wait on its own half-written copy (a store-forwarding stall).
            all_.emplace_back().collider = collider.get();
        }
    }
    if (bodies_.empty()) {
        return; // nothing moves and nothing touches: no owner or box is looked at
    }
    for (Entry& entry : all_) {
        entry.owner = bodyOwner(entry.collider->gameObject());
        entry.box = entry.collider->worldBox();
    }
}

void PhysicsWorld::step(float dt) {
    gatherColliders();
    const std::int64_t stepNumber = world_.time().fixedStepCount;
    for (RigidBody* body : bodies_) {
        body->lastStep_.before = body->object_->position();
    }
    for (RigidBody* body : bodies_) {
        moveBody(*body, dt);
    }
    // Taken before the contact messages: a hook that places the body from one of them moves
    // it outside the step's motion, and the drawing shows that at once.
    for (RigidBody* body : bodies_) {
        body->lastStep_.after = body->object_->position();
        body->lastStep_.step = stepNumber;
    }
    findContacts();
}

void PhysicsWorld::placeBody(GameObject& owner, Vec3 position) {
    owner.setPosition(position);
    if (!carriedKnown_) {
        // The boxes in the body's subtree: those whose own body is this one or lies below it.
        carried_.clear();
        for (std::uint32_t i = 0; i < all_.size(); ++i) {
            for (const GameObject* o = all_[i].owner; o; o = o->parent()) {
                if (o == &owner) {
                    carried_.push_back(i);
                    break;
                }
            }
        }
        carriedKnown_ = true;
    }
    for (std::uint32_t i : carried_) {
        all_[i].box = all_[i].collider->worldBox();
    }
}

void PhysicsWorld::moveBody(RigidBody& body, float dt) {
    GameObject& owner = *body.object_;
    collectBodyBoxes(owner);
    carriedKnown_ = false;
    const std::optional<Vec3> delta = stepDelta(body, dt);
    if (!delta) {
        return;
    }
    if (body.isKinematic || bodyBoxes_.empty()) {
        placeBody(owner, owner.position() + *delta);
        return;
    }
    // One axis at a time: y first, so landing settles before sliding.
    static constexpr int order[3] = {1, 0, 2};
    for (int a : order) {
        if (axis(*delta, a) == 0.0f) {
            continue;
        }
        const AxisMove moved = sweepAxis(owner, a, axis(*delta, a));
        Vec3 position = owner.position();
        axis(position, a) += moved.distance;
        placeBody(owner, position);
        if (moved.blocked) {
            // Stop only the velocity that pushed into the face.
            float& v = axis(body.velocity, a);
            if ((axis(*delta, a) > 0 && v > 0) || (axis(*delta, a) < 0 && v < 0)) {
                v = 0;
            }
        }
    }
}

void PhysicsWorld::collectBodyBoxes(const GameObject& owner) {
    bodyBoxes_.clear();
    for (std::uint32_t i = 0; i < all_.size(); ++i) {
        if (!all_[i].collider->isTrigger && all_[i].owner == &owner) {
            bodyBoxes_.push_back(i);
        }
    }
}

std::optional<Vec3> PhysicsWorld::stepDelta(RigidBody& body, float dt) const {
    if (body.hasMoveTarget_) {
        body.hasMoveTarget_ = false;
        const Vec3 delta = body.moveTarget_ - body.object_->position();
        if (body.useGravity && !body.isKinematic) {
            body.velocity += gravity * dt;
        }
        return delta;
    }
    if (body.isKinematic) {
        return std::nullopt;
    }
    if (body.useGravity) {
        body.velocity += gravity * dt;
    }
    return body.velocity * dt;
}

PhysicsWorld::AxisMove PhysicsWorld::sweepAxis(const GameObject& owner, int a, float move) const {
    // The move is cut short at the first solid face ahead, so nothing is tunnelled through.
    const int b = (a + 1) % 3, c = (a + 2) % 3;
    AxisMove result{move, false};
    for (std::uint32_t mine : bodyBoxes_) {
        const Aabb box = all_[mine].box;
        for (std::uint32_t solid : solids_) {
            if (all_[solid].owner == &owner) {
                continue; // one of the body's own boxes
            }
            const Aabb& other = all_[solid].box;
            if (!overlapBeyondSlop(box, other, b, penetrationSlop) ||
                !overlapBeyondSlop(box, other, c, penetrationSlop)) {
                continue;
            }
            if (result.distance > 0) {
                const float gap = axis(other.min, a) - axis(box.max, a);
                if (gap >= -penetrationSlop && gap < result.distance) {
                    result = {gap > 0 ? gap : 0, true};
                }
            } else {
                const float gap = axis(other.max, a) - axis(box.min, a);
                if (gap <= penetrationSlop && gap > result.distance) {
                    result = {gap < 0 ? gap : 0, true};
                }
            }
        }
    }
    return result;
}

void PhysicsWorld::findContacts() {
    nextContacts_.clear();
    for (RigidBody* body : bodies_) {
        const GameObject* owner = body->object_;
        for (std::uint32_t m = 0; m < all_.size(); ++m) {
            const Entry& mine = all_[m];
            if (mine.owner != owner) {
                continue;
            }
            for (std::uint32_t o = 0; o < all_.size(); ++o) {
                const Entry& other = all_[o];
                if (o == m || other.owner == owner) {
                    continue;
                }
                const bool trigger = mine.collider->isTrigger || other.collider->isTrigger;
                if (mine.collider->isTrigger && other.collider->isTrigger) {
                    continue;
                }
                if (!overlaps(mine.box, other.box, trigger ? 0.0f : contactTolerance)) {
                    continue;
                }
                nextContacts_.push_back(
                    {(mine.collider->id() << 32) | (other.collider->id() & 0xFFFFFFFFull),
                     mine.collider, other.collider, trigger});
            }
        }
    }
    std::sort(nextContacts_.begin(), nextContacts_.end());

    events_.clear();
    // Both lists are sorted by key: walk them together.
    std::size_t i = 0, j = 0;
    while (i < contacts_.size() || j < nextContacts_.size()) {
        if (j == nextContacts_.size() ||
            (i < contacts_.size() && contacts_[i].key < nextContacts_[j].key)) {
            const Contact& gone = contacts_[i++];
            if (gone.trigger) {
                events_.push_back({Event::TriggerExit, &gone.bodyBox->gameObject(),
                                   bodyOwner(gone.bodyBox->gameObject()),
                                   &gone.otherBox->gameObject()});
            }
        } else if (i == contacts_.size() || nextContacts_[j].key < contacts_[i].key) {
            const Contact& fresh = nextContacts_[j++];
            events_.push_back({fresh.trigger ? Event::TriggerEnter : Event::CollisionEnter,
                               &fresh.bodyBox->gameObject(), bodyOwner(fresh.bodyBox->gameObject()),
                               &fresh.otherBox->gameObject()});
        } else {
            ++i;
            ++j;
        }
    }
    contacts_.swap(nextContacts_);
    for (const Event& event : events_) {
        dispatch(event);
    }
}

void PhysicsWorld::dispatch(const Event& event) {
    auto send = [&](GameObject* to, GameObject& other) {
        if (!to || !to->activeInHierarchy() || to->pendingRemoval()) {
            return;
        }
        for (std::size_t b = 0; b < to->behaviours().size(); ++b) {
            Behaviour& behaviour = *to->behaviours()[b];
            if (!to->activeInHierarchy()) {
                return;
            }
            switch (event.kind) {
            case Event::CollisionEnter:
                behaviour.collisionEnter(other);
                break;
            case Event::TriggerEnter:
                behaviour.triggerEnter(other);
                break;
            case Event::TriggerExit:
                behaviour.triggerExit(other);
                break;
            }
        }
    };
    send(event.a, *event.b);
    if (event.aBody != event.a) {
        send(event.aBody, *event.b);
    }
    send(event.b, *event.a);
}

void PhysicsWorld::forgetRemovedObjects() {
    auto involvesRemoved = [](const Contact& c) {
        return c.bodyBox->gameObject().pendingRemoval() ||
               c.otherBox->gameObject().pendingRemoval();
    };
    contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(), involvesRemoved),
                    contacts_.end());
}

void PhysicsWorld::clear() {
    contacts_.clear();
    nextContacts_.clear();
    events_.clear();
    bodies_.clear();
    solids_.clear();
    all_.clear();
}

} // namespace engine
