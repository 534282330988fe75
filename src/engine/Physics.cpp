/*
 * Moves rigid bodies one fixed step at a time through axis-aligned boxes, then finds which boxes
 * touch and tells the behaviours. Boxes with a body at or above them are carried and worked out
 * afresh in each step; the rest are free and keep a slot between steps. Setters just note an
 * object as moved or changed, and step() applies the notes before it moves the bodies in turn and
 * compares the new contacts with the previous ones. The slot numbers in free_, around_ and the
 * colliders refer to one another, so they must change together. forgetRemovedObjects() and clear()
 * follow collider pointers, so they must run while the colliders still exist.
 */
#include "engine/Physics.h"

#include "engine/World.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace engine {

// The comparisons are strict: at tolerance 0, boxes that share just a face do not overlap. A
// positive tolerance accepts a small gap: with 0.01, a box ending at x = 1 overlaps one starting
// at 1.005, since 1.005 < 1.01.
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
    // A null result is what makes a box a free one.
    return nullptr;
}

float axis(const Vec3& v, int a) {
    return a == 0 ? v.x : (a == 1 ? v.y : v.z);
}
// Returns a reference into the vector, so a caller can write one component by index.
float& axis(Vec3& v, int a) {
    return a == 0 ? v.x : (a == 1 ? v.y : v.z);
}

// Whether two boxes overlap on axis `a` by more than `slop`: boxes that only touch, or sink into
// each other by less, do not block each other's sideways moves.
bool overlapBeyondSlop(const Aabb& p, const Aabb& q, int a, float slop) {
    // With a slop of 0.01, spans 0..1 and 0.995..2 do not count: 0.995 is not below 1 - 0.01.
    return axis(p.min, a) < axis(q.max, a) - slop && axis(q.min, a) < axis(p.max, a) - slop;
}

// How far beyond a region a box may lie and still be looked at: the boxes of a moving body
// are worked out afresh after each move, which may round differently from the region.
float nearMargin(const Aabb& r) {
    const float largest = std::max({std::fabs(r.min.x), std::fabs(r.min.y), std::fabs(r.min.z),
                                    std::fabs(r.max.x), std::fabs(r.max.y), std::fabs(r.max.z)});
    // The second part follows the size of the coordinates, because floats get coarser as they
    // grow. At 1000 neighbouring floats are about 0.00006 apart and the margin is 0.01 + 0.01 =
    // 0.02.
    return 0.01f + largest * 1e-5f;
}

Aabb grown(const Aabb& r, float by) {
    return {{r.min.x - by, r.min.y - by, r.min.z - by}, {r.max.x + by, r.max.y + by, r.max.z + by}};
}

// Whether the boxes overlap or touch; a NaN anywhere counts as meeting, so that such a box is
// looked at by the tests that decide.
bool meets(const Aabb& b, const Aabb& r) {
    // Negating "apart on some axis" is what lets a NaN through, as each comparison with it is
    // false. Turned into plain positive comparisons, the test would drop such boxes.
    return !(b.max.x < r.min.x || b.min.x > r.max.x || b.max.y < r.min.y || b.min.y > r.max.y ||
             b.max.z < r.min.z || b.min.z > r.max.z);
}

// Shared faces count as inside. A NaN on either side gives false, which makes collectFreeNear list
// the boxes again.
bool holds(const Aabb& outer, const Aabb& inner) {
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.min.z >= outer.min.z &&
           inner.max.x <= outer.max.x && inner.max.y <= outer.max.y && inner.max.z <= outer.max.z;
}

Aabb joined(const Aabb& a, const Aabb& b) {
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)},
            {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)}};
}
} // namespace

void BoxCollider::setCenter(Vec3 center) {
    center_ = center;
    // The box is not worked out here: several writes before the next step cost one update.
    object_->world().physics().collidersMoved(*object_);
}

void BoxCollider::setSize(Vec3 size) {
    size_ = size;
    object_->world().physics().collidersMoved(*object_);
}

void BoxCollider::setTrigger(bool isTrigger) {
    if (isTrigger_ != isTrigger) {
        isTrigger_ = isTrigger;
        // This goes through boxesChanged because the flag, not the place, differs; takePart copies
        // it into the free box.
        object_->world().physics().boxesChanged(*object_);
    }
}

void BoxCollider::setEnabled(bool enabled) {
    if (enabled_ != enabled) {
        enabled_ = enabled;
        object_->world().physics().boxesChanged(*object_);
    }
}

PhysicsWorld::PhysicsWorld(World& world) : world_(world) {
    // These are starting capacities that spare early steps from growing the lists, not limits.
    bodies_.reserve(16);
    free_.reserve(4096);
    freeSpare_.reserve(4096);
    carriedBoxes_.reserve(64);
    moved_.reserve(4096);
    changed_.reserve(4096);
    nearFree_.reserve(4096);
    around_.reserve(4096);
    bodyBoxes_.reserve(64);
    carried_.reserve(64);
    contacts_.reserve(256);
    nextContacts_.reserve(256);
    events_.reserve(256);
}

void PhysicsWorld::collidersMoved(GameObject& object) {
    // An object to be removed takes no part in a step from now on.
    if (!object.physicsMoveNoted_ && !object.pendingRemoval()) {
        // The flag keeps an object in the list once, however often it moves before the step;
        // refreshColliders lowers it again.
        object.physicsMoveNoted_ = true;
        moved_.push_back(&object);
    }
}

// Unlike collidersMoved, this accepts an object that is to be removed, since takePart then has to
// drop its free boxes.
void PhysicsWorld::boxesChanged(GameObject& object) {
    if (!object.physicsChangeNoted_) {
        object.physicsChangeNoted_ = true;
        changed_.push_back(&object);
    }
}

// The order matters: changes first, so that boxes have their slots; then moves, so that kept boxes
// are current; then the full gathering, which copies those kept boxes instead of working them out
// again.
void PhysicsWorld::refreshColliders() {
    for (GameObject* object : changed_) {
        object->physicsChangeNoted_ = false;
        // Once the layout is unknown, which takePart itself may cause halfway through this loop,
        // the gathering below reads the flags afresh and single updates are pointless.
        if (layoutKnown_) {
            takePart(*object);
        }
    }
    changed_.clear();
    for (GameObject* object : moved_) {
        object->physicsMoveNoted_ = false;
        for (const auto& collider : object->colliders()) {
            // A collider without a slot is either carried, and step() works its box out, or takes
            // no part.
            if (collider->freeSlot_ >= 0) {
                const auto slot = static_cast<std::uint32_t>(collider->freeSlot_);
                free_[slot].box = collider->worldBox();
                placeAround(slot);
            }
        }
    }
    moved_.clear();
    if (!layoutKnown_) {
        gatherColliders();
    }
}

// Brings the free boxes of one object in line with its active and enabled state without a full
// gathering. Each collider either gets a slot, keeps it with a fresh trigger flag, or loses it.
void PhysicsWorld::takePart(GameObject& object) {
    if (bodyOwner(object)) {
        layoutKnown_ = false; // a body's boxes: they are gathered with the bodies
        return;
    }
    const bool active = object.activeInHierarchy() && !object.pendingRemoval();
    for (const auto& collider : object.colliders()) {
        const bool takes = active && collider->enabled_;
        if (takes && collider->freeSlot_ < 0) {
            // The current size is the index the push below will fill, so the slot must be taken
            // before it.
            collider->freeSlot_ = static_cast<std::int32_t>(free_.size());
            free_.push_back({collider->worldBox(), collider.get(), collider->isTrigger_, -1});
            placeAround(static_cast<std::uint32_t>(collider->freeSlot_));
        } else if (takes) {
            free_[static_cast<std::size_t>(collider->freeSlot_)].trigger = collider->isTrigger_;
        } else if (collider->freeSlot_ >= 0) {
            dropFree(static_cast<std::uint32_t>(collider->freeSlot_));
        }
    }
}

// Removes a free box in constant time. Example with five boxes, dropping slot 2: box 4 is copied
// to slot 2, its collider's number becomes 2, and the around_ entry that said 4 now says 2. This
// changes the order of free_, which is harmless because contacts are sorted and sweeps do not
// depend on order.
void PhysicsWorld::dropFree(std::uint32_t slot) {
    // Out of the list around, then the last box takes its place.
    leaveAround(slot);
    free_[slot].collider->freeSlot_ = -1;
    const auto last = static_cast<std::uint32_t>(free_.size() - 1);
    // When the dropped box is itself the last, this must be skipped, or its collider would get its
    // slot number back after being set to -1.
    if (slot != last) {
        free_[slot] = free_[last];
        free_[slot].collider->freeSlot_ = static_cast<std::int32_t>(slot);
        if (free_[slot].aroundSlot >= 0) {
            around_[static_cast<std::size_t>(free_[slot].aroundSlot)] = slot;
        }
    }
    free_.pop_back();
}

// Rebuilds the bodies, carried boxes and free boxes from the active objects. It is needed when a
// body's boxes change or objects are removed, because single updates handle free boxes only.
void PhysicsWorld::gatherColliders() {
    layoutKnown_ = true;
    bodies_.clear();
    carriedBoxes_.clear();
    freeSpare_.clear();
    for (const auto& listed : world_.activeLists().physicsObjects().entries()) {
        GameObject* object = listed.item;
        if (!object->activeInHierarchy() || object->pendingRemoval()) {
            continue;
        }
        if (RigidBody* body = object->rigidBody()) {
            bodies_.push_back(body);
        }
        // The owner is looked up at the first enabled collider and reused for the object's others,
        // so an object with none never walks its parents.
        GameObject* owner = nullptr;
        bool ownerKnown = false;
        for (const auto& collider : object->colliders()) {
            if (!collider->enabled_) {
                continue;
            }
            if (!ownerKnown) {
                owner = bodyOwner(*object);
                ownerKnown = true;
            }
            if (owner) {
                // Made in place and filled at the step's start: a whole entry built on the
                // stack and copied in made every push wait on its own half-written copy.
                Entry& entry = carriedBoxes_.emplace_back();
                entry.collider = collider.get();
                entry.owner = owner;
                continue;
            }
            // A box kept from before has been brought up to date with its moves.
            FreeBox& kept = freeSpare_.emplace_back();
            kept.box = collider->freeSlot_ >= 0
                           ? free_[static_cast<std::size_t>(collider->freeSlot_)].box
                           : collider->worldBox();
            kept.collider = collider.get();
            kept.trigger = collider->isTrigger_;
        }
    }
    // All old numbers are wiped after the loop above has used them and before new ones are given.
    // A collider that no longer takes part would otherwise keep a number that now belongs to
    // another box.
    for (const FreeBox& gone : free_) {
        gone.collider->freeSlot_ = -1;
    }
    free_.swap(freeSpare_);
    for (std::uint32_t i = 0; i < free_.size(); ++i) {
        free_[i].collider->freeSlot_ = static_cast<std::int32_t>(i);
    }
    // The free boxes have new slot numbers, so the old entries of around_ mean nothing.
    listAround();
}

// Rebuilds around_, the slots of free boxes that meet the current region, and each box's position
// in it. While no region is known the list stays empty and each aroundSlot is -1.
void PhysicsWorld::listAround() {
    around_.clear();
    for (std::uint32_t i = 0; i < free_.size(); ++i) {
        FreeBox& box = free_[i];
        box.aroundSlot = -1;
        if (aroundKnown_ && meets(box.box, aroundRegion_)) {
            box.aroundSlot = static_cast<std::int32_t>(around_.size());
            around_.push_back(i);
        }
    }
}

// Corrects the listing of one box after it was added or moved. A box that is already listed and
// still inside needs nothing.
void PhysicsWorld::placeAround(std::uint32_t slot) {
    FreeBox& box = free_[slot];
    const bool inside = aroundKnown_ && meets(box.box, aroundRegion_);
    if (inside && box.aroundSlot < 0) {
        box.aroundSlot = static_cast<std::int32_t>(around_.size());
        around_.push_back(slot);
    } else if (!inside) {
        leaveAround(slot);
    }
}

void PhysicsWorld::leaveAround(std::uint32_t slot) {
    FreeBox& box = free_[slot];
    if (box.aroundSlot < 0) {
        return;
    }
    const auto at = static_cast<std::size_t>(box.aroundSlot);
    // The last entry fills the hole. With around_ = {7, 3, 9}, taking out slot 7 gives {9, 3}, and
    // box 9 is told it now stands at 0.
    around_[at] = around_.back();
    free_[around_[at]].aroundSlot = static_cast<std::int32_t>(at);
    around_.pop_back();
    // This has to come last: if the box was itself the final entry, the line that renumbers the
    // moved one has just written its old position back.
    box.aroundSlot = -1;
}

void PhysicsWorld::step(float dt) {
    refreshColliders();
    for (Entry& entry : carriedBoxes_) {
        entry.box = entry.collider->worldBox();
    }
    const std::int64_t stepNumber = world_.time().fixedStepCount;
    // The starting positions are taken in a loop of their own because moving a body also moves
    // bodies below it in the hierarchy. Taken inside the next loop, a lower body's start could
    // already include its parent's move.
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

// Places the body and refreshes the carried boxes under it, so that the next axis, later bodies
// and the contact search see them where they now are. The list of those boxes is built at the
// first placement and reused for the rest of this body's move.
void PhysicsWorld::placeBody(GameObject& owner, Vec3 position) {
    owner.setPosition(position);
    if (!carriedKnown_) {
        // The boxes in the body's subtree: those whose own body is this one or lies below it.
        carried_.clear();
        for (std::uint32_t i = 0; i < carriedBoxes_.size(); ++i) {
            for (const GameObject* o = carriedBoxes_[i].owner; o; o = o->parent()) {
                if (o == &owner) {
                    carried_.push_back(i);
                    break;
                }
            }
        }
        carriedKnown_ = true;
    }
    for (std::uint32_t i : carried_) {
        carriedBoxes_[i].box = carriedBoxes_[i].collider->worldBox();
    }
}

void PhysicsWorld::moveBody(RigidBody& body, float dt) {
    GameObject& owner = *body.object_;
    collectBodyBoxes(owner);
    // carried_ belongs to one body, so it must be rebuilt for the next.
    carriedKnown_ = false;
    const std::optional<Vec3> delta = stepDelta(body, dt);
    if (!delta) {
        return;
    }
    // Kinematic bodies and bodies without solid boxes go the whole way at once, with nothing to
    // stop them.
    if (body.isKinematic || bodyBoxes_.empty()) {
        placeBody(owner, owner.position() + *delta);
        return;
    }
    // The free solids the three moves below may meet: near where the body's boxes go.
    Aabb reach = carriedBoxes_[bodyBoxes_.front()].box;
    for (std::uint32_t mine : bodyBoxes_) {
        reach = joined(reach, carriedBoxes_[mine].box);
    }
    // The region is stretched on the side the body heads for. A box spanning 0..1 on y with a move
    // of -0.3 gives -0.3..1.
    for (int a = 0; a < 3; ++a) {
        const float d = axis(*delta, a);
        (d < 0 ? axis(reach.min, a) : axis(reach.max, a)) += d;
    }
    collectFreeNear(grown(reach, penetrationSlop + nearMargin(reach)), true, nearFree_);
    // One axis at a time: y first, so landing settles before sliding.
    static constexpr int order[3] = {1, 0, 2};
    for (int a : order) {
        if (axis(*delta, a) == 0.0f) {
            continue;
        }
        const AxisMove moved = sweepAxis(owner, a, axis(*delta, a));
        // The position is read again for each axis, as the axis before may have been cut short.
        Vec3 position = owner.position();
        axis(position, a) += moved.distance;
        placeBody(owner, position);
        if (moved.blocked) {
            // Stop only the velocity that pushed into the face.
            float& v = axis(body.velocity, a);
            // With a move target the velocity may point away from the move. A body lifted into a
            // ceiling while its velocity is downwards keeps that velocity.
            if ((axis(*delta, a) > 0 && v > 0) || (axis(*delta, a) < 0 && v < 0)) {
                v = 0;
            }
        }
    }
}

// Boxes of a body further down are left out: they have another owner, and sweepAxis treats them as
// obstacles.
void PhysicsWorld::collectBodyBoxes(const GameObject& owner) {
    bodyBoxes_.clear();
    for (std::uint32_t i = 0; i < carriedBoxes_.size(); ++i) {
        if (!carriedBoxes_[i].collider->isTrigger_ && carriedBoxes_[i].owner == &owner) {
            bodyBoxes_.push_back(i);
        }
    }
}

void PhysicsWorld::collectFreeNear(const Aabb& region, bool solidsOnly,
                                   std::vector<std::uint32_t>& near) {
    // The grown region is kept across calls, so a body that stays within it costs a pass over
    // around_, not over all free boxes.
    if (!aroundKnown_ || !holds(aroundRegion_, region)) {
        // Somewhere new: list the boxes around it, with room to move before the next listing.
        aroundRegion_ = grown(region, aroundReach);
        aroundKnown_ = true;
        listAround();
    }
    near.clear();
    for (std::uint32_t i : around_) {
        if (meets(free_[i].box, region) && !(solidsOnly && free_[i].trigger)) {
            near.push_back(i);
        }
    }
}

// Gives the move wanted for this step, or nothing for a kinematic body without a target. It also
// changes the body: it uses up the target and adds gravity to the velocity, so call it once per
// body and step.
std::optional<Vec3> PhysicsWorld::stepDelta(RigidBody& body, float dt) const {
    if (body.hasMoveTarget_) {
        body.hasMoveTarget_ = false;
        // A move target is reached in one step whatever dt is, and takes the place of the
        // velocity's move.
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
    // Gravity has already been added, so a falling body moves in its very first step. With a
    // gravity of -10 and dt 0.02, the velocity becomes -0.2 and the move -0.004.
    return body.velocity * dt;
}

PhysicsWorld::AxisMove PhysicsWorld::sweepAxis(const GameObject& owner, int a, float move) const {
    // The move is cut short at the first solid face ahead, so nothing is tunnelled through.
    // The shortest move left does not depend on the order the faces are met in.
    const int b = (a + 1) % 3, c = (a + 2) % 3;
    AxisMove result{move, false};
    const auto meet = [&](const Aabb& box, const Aabb& other) {
        // The faces can meet only if the boxes overlap on both other axes. The slop keeps a body
        // resting on a floor from being stopped by that floor when it slides.
        if (!overlapBeyondSlop(box, other, b, penetrationSlop) ||
            !overlapBeyondSlop(box, other, c, penetrationSlop)) {
            return;
        }
        // A box ending at 1 that should move 0.5 towards a face at 1.3 gets a gap of 0.3, and the
        // move is cut to that. A face sunk in by no more than the slop stops the move at 0 and
        // does not push back; one sunk in deeper is ignored, so the body can get out.
        if (result.distance > 0) {
            const float gap = axis(other.min, a) - axis(box.max, a);
            if (gap >= -penetrationSlop && gap < result.distance) {
                result = {gap > 0 ? gap : 0, true};
            }
        } else {
            // This is the mirror case, with gaps at or below zero. A positive move already cut to
            // 0 also lands here for later faces, and can only stay at 0.
            const float gap = axis(other.max, a) - axis(box.min, a);
            if (gap <= penetrationSlop && gap > result.distance) {
                result = {gap < 0 ? gap : 0, true};
            }
        }
    };
    for (std::uint32_t mine : bodyBoxes_) {
        const Aabb box = carriedBoxes_[mine].box;
        for (std::uint32_t solid : nearFree_) {
            meet(box, free_[solid].box);
        }
        for (const Entry& other : carriedBoxes_) {
            // Not one of the body's own boxes; those of a body it carries do count.
            if (other.owner != &owner && !other.collider->isTrigger_) {
                meet(box, other.box);
            }
        }
    }
    return result;
}

// Collects this step's touching pairs, sorts them and compares them with the last step's. Messages
// go out only after the comparison is complete, so a hook cannot disturb it.
void PhysicsWorld::findContacts() {
    nextContacts_.clear();
    const auto touch = [&](BoxCollider* mine, const Aabb& mineBox, BoxCollider* other,
                           const Aabb& otherBox, bool otherTrigger) {
        // Two triggers do not notice each other.
        if (mine->isTrigger_ && otherTrigger) {
            return;
        }
        const bool trigger = mine->isTrigger_ || otherTrigger;
        // Solids get a tolerance because a sweep stops them at the face, where a strict test would
        // find no overlap; triggers need a real one.
        if (!overlaps(mineBox, otherBox, trigger ? 0.0f : contactTolerance)) {
            return;
        }
        // The key holds the body's box in the upper 32 bits and the other box in the lower: ids 3
        // and 7 give 3 * 2^32 + 7. It identifies the pair from step to step and sets the order of
        // messages.
        nextContacts_.push_back(
            {(mine->id() << 32) | (other->id() & 0xFFFFFFFFull), mine, other, trigger});
    };
    for (RigidBody* body : bodies_) {
        const GameObject* owner = body->object_;
        // Where the body's boxes are, for the free boxes they may touch.
        bool any = false;
        Aabb reach{};
        for (const Entry& mine : carriedBoxes_) {
            if (mine.owner == owner) {
                reach = any ? joined(reach, mine.box) : mine.box;
                any = true;
            }
        }
        if (!any) {
            continue;
        }
        // Triggers are wanted here too, unlike in moveBody.
        collectFreeNear(grown(reach, contactTolerance + nearMargin(reach)), false, nearFree_);
        for (const Entry& mine : carriedBoxes_) {
            if (mine.owner != owner) {
                continue;
            }
            for (std::uint32_t o : nearFree_) {
                const FreeBox& other = free_[o];
                touch(mine.collider, mine.box, other.collider, other.box, other.trigger);
            }
            for (const Entry& other : carriedBoxes_) {
                if (other.owner != owner) {
                    touch(mine.collider, mine.box, other.collider, other.box,
                          other.collider->isTrigger_);
                }
            }
        }
    }
    std::sort(nextContacts_.begin(), nextContacts_.end());

    events_.clear();
    // Both lists are sorted by key: walk them together.
    std::size_t i = 0, j = 0;
    // With old keys {5, 8} and new keys {5, 9}, 5 is in both and says nothing, 8 is an exit and 9
    // an enter. The end of a solid contact sends no message.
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

// Tells the box's object first, then its body's object, then the other box's object. The last one
// is told about the object that holds the box, not the one that holds the body.
void PhysicsWorld::dispatch(const Event& event) {
    auto send = [&](GameObject* to, GameObject& other) {
        if (!to || !to->activeInHierarchy() || to->pendingRemoval()) {
            return;
        }
        // The size is read again on each pass and the list is walked by index, because a hook may
        // add behaviours.
        for (std::size_t b = 0; b < to->behaviours().size(); ++b) {
            Behaviour& behaviour = *to->behaviours()[b];
            // An earlier behaviour's hook may have switched the object off; the rest then hear
            // nothing.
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
    // Without this test, a box on the body's own object would get the message twice.
    if (event.aBody != event.a) {
        send(event.aBody, *event.b);
    }
    send(event.b, *event.a);
}

// Drops what refers to objects about to be removed, so that no pointer to them is left in the
// lists kept between steps. Their contacts vanish without a trigger exit.
void PhysicsWorld::forgetRemovedObjects() {
    auto involvesRemoved = [](const Contact& c) {
        return c.bodyBox->gameObject().pendingRemoval() ||
               c.otherBox->gameObject().pendingRemoval();
    };
    contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(), involvesRemoved),
                    contacts_.end());
    // The kept boxes of removed objects go now, while their colliders are still there.
    std::uint32_t kept = 0;
    for (const FreeBox& box : free_) {
        if (box.collider->gameObject().pendingRemoval()) {
            box.collider->freeSlot_ = -1;
            continue;
        }
        box.collider->freeSlot_ = static_cast<std::int32_t>(kept);
        // Boxes are packed towards the front in place. The write position never passes the one
        // being read, so no unread box is overwritten.
        free_[kept++] = box;
    }
    free_.resize(kept);
    // Packing changed the slot numbers, so the list around is rebuilt from them.
    listAround();
    carriedBoxes_.erase(std::remove_if(carriedBoxes_.begin(), carriedBoxes_.end(),
                                       [](const Entry& e) {
                                           return e.collider->gameObject().pendingRemoval() ||
                                                  e.owner->pendingRemoval();
                                       }),
                        carriedBoxes_.end());
    bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(),
                                 [](const RigidBody* b) { return b->object_->pendingRemoval(); }),
                  bodies_.end());
    moved_.erase(std::remove_if(moved_.begin(), moved_.end(),
                                [](const GameObject* o) { return o->pendingRemoval(); }),
                 moved_.end());
    changed_.erase(std::remove_if(changed_.begin(), changed_.end(),
                                  [](const GameObject* o) { return o->pendingRemoval(); }),
                   changed_.end());
    layoutKnown_ = false;
}

// Forgets all contacts, bodies and boxes; the next step gathers them anew.
void PhysicsWorld::clear() {
    contacts_.clear();
    nextContacts_.clear();
    events_.clear();
    bodies_.clear();
    for (const FreeBox& box : free_) {
        box.collider->freeSlot_ = -1;
    }
    free_.clear();
    around_.clear();
    aroundKnown_ = false;
    carriedBoxes_.clear();
    for (GameObject* object : moved_) {
        // The flag must be lowered along with the list. An object that lives on with it raised
        // would never be noted as moved again.
        object->physicsMoveNoted_ = false;
    }
    moved_.clear();
    for (GameObject* object : changed_) {
        object->physicsChangeNoted_ = false;
    }
    changed_.clear();
    layoutKnown_ = false;
}

} // namespace engine
