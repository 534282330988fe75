#include "engine/Physics.h"

#include "engine/World.h"

#include <algorithm>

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
} // namespace

PhysicsWorld::PhysicsWorld(World& world) : world_(world) {
    bodies_.reserve(16);
    solids_.reserve(4096);
    all_.reserve(8192);
    bodyBoxes_.reserve(64);
    contacts_.reserve(256);
    nextContacts_.reserve(256);
    events_.reserve(256);
}

void PhysicsWorld::gatherColliders() {
    bodies_.clear();
    solids_.clear();
    all_.clear();
    for (const auto& object : world_.objects()) {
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
            all_.push_back(collider.get());
            if (!collider->isTrigger) {
                solids_.push_back(collider.get());
            }
        }
    }
}

void PhysicsWorld::step(float dt) {
    gatherColliders();
    for (RigidBody* body : bodies_) {
        moveBody(*body, dt);
    }
    findContacts();
}

void PhysicsWorld::moveBody(RigidBody& body, float dt) {
    GameObject& owner = *body.object_;
    bodyBoxes_.clear();
    for (BoxCollider* c : all_) {
        if (!c->isTrigger && bodyOwner(c->gameObject()) == &owner) {
            bodyBoxes_.push_back(c);
        }
    }
    Vec3 delta;
    if (body.hasMoveTarget_) {
        body.hasMoveTarget_ = false;
        delta = body.moveTarget_ - owner.position();
        if (body.useGravity && !body.isKinematic) {
            body.velocity += gravity * dt;
        }
    } else if (body.isKinematic) {
        return;
    } else {
        if (body.useGravity) {
            body.velocity += gravity * dt;
        }
        delta = body.velocity * dt;
    }
    if (body.isKinematic || bodyBoxes_.empty()) {
        owner.setPosition(owner.position() + delta);
        return;
    }

    auto isOwnBox = [&](const BoxCollider* c) {
        return std::find(bodyBoxes_.begin(), bodyBoxes_.end(), c) != bodyBoxes_.end();
    };
    auto overlapOn = [&](const Aabb& p, const Aabb& q, int a) {
        return axis(p.min, a) < axis(q.max, a) - penetrationSlop &&
               axis(q.min, a) < axis(p.max, a) - penetrationSlop;
    };

    // Sweep one axis at a time: y first, so landing settles before sliding. Each axis move is
    // cut short at the first solid face ahead, so nothing is tunnelled through.
    static constexpr int order[3] = {1, 0, 2};
    for (int a : order) {
        float move = axis(delta, a);
        if (move == 0.0f) {
            continue;
        }
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        bool blocked = false;
        for (BoxCollider* mine : bodyBoxes_) {
            const Aabb box = mine->worldBox();
            for (BoxCollider* solid : solids_) {
                if (isOwnBox(solid)) {
                    continue;
                }
                const Aabb other = solid->worldBox();
                if (!overlapOn(box, other, b) || !overlapOn(box, other, c)) {
                    continue;
                }
                if (move > 0) {
                    const float gap = axis(other.min, a) - axis(box.max, a);
                    if (gap >= -penetrationSlop && gap < move) {
                        move = gap > 0 ? gap : 0;
                        blocked = true;
                    }
                } else {
                    const float gap = axis(other.max, a) - axis(box.min, a);
                    if (gap <= penetrationSlop && gap > move) {
                        move = gap < 0 ? gap : 0;
                        blocked = true;
                    }
                }
            }
        }
        Vec3 position = owner.position();
        axis(position, a) += move;
        owner.setPosition(position);
        if (blocked) {
            float& v = axis(body.velocity, a);
            if ((axis(delta, a) > 0 && v > 0) || (axis(delta, a) < 0 && v < 0)) {
                v = 0;
            }
        }
    }
}

void PhysicsWorld::findContacts() {
    nextContacts_.clear();
    for (RigidBody* body : bodies_) {
        GameObject& owner = *body->object_;
        for (BoxCollider* mine : all_) {
            if (bodyOwner(mine->gameObject()) != &owner) {
                continue;
            }
            const Aabb box = mine->worldBox();
            for (BoxCollider* other : all_) {
                if (other == mine || bodyOwner(other->gameObject()) == &owner) {
                    continue;
                }
                const bool trigger = mine->isTrigger || other->isTrigger;
                if (mine->isTrigger && other->isTrigger) {
                    continue;
                }
                if (!overlaps(box, other->worldBox(), trigger ? 0.0f : contactTolerance)) {
                    continue;
                }
                nextContacts_.push_back(
                    {(mine->id() << 32) | (other->id() & 0xFFFFFFFFull), mine, other, trigger});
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
