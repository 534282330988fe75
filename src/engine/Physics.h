#pragma once
// Axis-aligned box physics: rigid bodies moved by velocity and gravity against solid boxes,
// trigger volumes, and contact messages. Boxes turn with their object's yaw only in steps of
// 90 degrees (a quarter turn swaps the x and z extents); that is all the game needs.
//
// A step, for each active rigid body: gravity, then either the requested move-to-position or
// the velocity, resolved one axis at a time (y, then x, then z) against every solid box, so a
// body sliding across a row of level boxes never catches on their shared edges. Then contacts:
// a body's box and another box touch when they overlap or meet within `contactTolerance`
// (resting on a box counts); a trigger is inside when the boxes overlap. New solid pairs send
// collisionEnter, new trigger pairs triggerEnter and vanished ones triggerExit, to the
// behaviours of both objects and of the body's object. Messages go out in a fixed order (by
// creation order of the boxes), so the same inputs give the same game.
//
// Not provided: rotation, friction, restitution, continuous collision, body-body response.

#include "engine/BlockPool.h"
#include "engine/Math.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

class GameObject;
class World;

struct Aabb {
    Vec3 min, max;
};

class BoxCollider {
public:
    ENGINE_BLOCK_POOLED
    // The offset from the object's position, in the object's frame, and the size.
    Vec3 center() const { return center_; }
    Vec3 size() const { return size_; }
    bool isTrigger() const { return isTrigger_; }
    bool enabled() const { return enabled_; }
    // Set through here, so the physics step knows which boxes to look at again.
    void setCenter(Vec3 center);
    void setSize(Vec3 size);
    void setTrigger(bool isTrigger);
    void setEnabled(bool enabled);

    GameObject& gameObject() const { return *object_; }
    // Worked out again only once the object has moved or turned (or center or size changed)
    // since the last call: most boxes of a track stand still.
    Aabb worldBox() const;
    std::uint64_t id() const { return id_; }

private:
    friend class GameObject;
    friend class PhysicsWorld;
    Aabb placedBox() const;

    Vec3 center_{0, 0, 0};
    Vec3 size_{1, 1, 1};
    bool isTrigger_ = false;
    bool enabled_ = true;
    GameObject* object_ = nullptr;
    std::uint64_t id_ = 0;
    // Where the physics step keeps this box among the boxes no body carries; -1: not there.
    std::int32_t freeSlot_ = -1;
    // The last world box and what it was worked out from.
    mutable Aabb box_{};
    mutable Vec3 boxCenter_{}, boxSize_{};
    mutable std::uint64_t boxVersion_ = 0;
    mutable bool boxKnown_ = false;
};

enum Constraint : std::uint32_t {
    FreezeNone = 0,
    FreezePositionX = 1u << 0,
    FreezePositionY = 1u << 1,
    FreezePositionZ = 1u << 2,
    FreezeRotationX = 1u << 3,
    FreezeRotationY = 1u << 4,
    FreezeRotationZ = 1u << 5,
};

// How the latest fixed step moved a body: its world position before and after the step's move,
// and the step's number. Read only to draw the body between steps; the simulation never reads it.
struct StepPose {
    Vec3 before{0, 0, 0};
    Vec3 after{0, 0, 0};
    std::int64_t step = -1; // Time::fixedStepCount of that step; -1: never stepped
};

class RigidBody {
public:
    ENGINE_BLOCK_POOLED
    Vec3 velocity{0, 0, 0};
    bool useGravity = true;
    bool isKinematic = false; // kinematic bodies are moved only by code
    // Kept as the scene sets it; the step does not enforce it (bodies never turn, and no
    // position is frozen either).
    std::uint32_t constraints = FreezeNone;

    // Moves the body to `position` in the next physics step, through collision resolution.
    void movePosition(Vec3 position) {
        moveTarget_ = position;
        hasMoveTarget_ = true;
    }

    GameObject& gameObject() const { return *object_; }
    const StepPose& lastStep() const { return lastStep_; }

private:
    friend class GameObject;
    friend class PhysicsWorld;
    GameObject* object_ = nullptr;
    StepPose lastStep_;
    Vec3 moveTarget_{};
    bool hasMoveTarget_ = false;
};

class PhysicsWorld {
public:
    Vec3 gravity{0, -9.81f, 0};
    float contactTolerance = 0.002f;
    float penetrationSlop = 0.0001f;

    explicit PhysicsWorld(World& world);

    // One fixed step: moves the bodies, then sends the contact messages.
    void step(float dt);
    // Forgets every contact with boxes of objects being removed (flagged for removal).
    void forgetRemovedObjects();
    void clear();

    // What the step takes part in may have changed everywhere: a body was added, an object
    // changed parent, a scene goes.
    void layoutChanged() { layoutKnown_ = false; }
    // Whether the object's boxes take part may have changed: it became active or inactive,
    // is to be removed, or one of its boxes was added, switched on or off or made a trigger.
    void boxesChanged(GameObject& object);
    // The object's world placement, or the center or size of one of its boxes, changed.
    void collidersMoved(GameObject& object);

private:
    struct Contact {
        std::uint64_t key; // body box id << 32 | other box id
        BoxCollider* bodyBox;
        BoxCollider* otherBox;
        bool trigger;
        bool operator<(const Contact& o) const { return key < o.key; }
    };
    struct Event {
        enum Kind { CollisionEnter, TriggerEnter, TriggerExit } kind;
        GameObject* a; // the body side
        GameObject* aBody;
        GameObject* b;
    };

    // A box that no body carries. Nothing in a step moves it, so it is kept from step to step
    // and its world box is worked out again only after its object has moved.
    struct FreeBox {
        Aabb box;
        BoxCollider* collider;
        bool trigger;
        std::int32_t aroundSlot; // into around_; -1: not there
    };
    // A box a body carries, taking part in this step. Nothing changes the hierarchy during a
    // step, so the owner is found once; the world box is found at the step's start and again
    // after each move of a body whose subtree holds it, so it is what worldBox() would give
    // at any point of the step.
    struct Entry {
        BoxCollider* collider;
        GameObject* owner; // the object of the box's body
        Aabb box;
    };

    // Brings the kept boxes up to date with what moved and changed since the last step.
    void refreshColliders();
    // Brings the free boxes up to date with whether the object's boxes take part.
    void takePart(GameObject& object);
    void dropFree(std::uint32_t slot);
    void gatherColliders();
    void moveBody(RigidBody& body, float dt);
    // The steps of moveBody.
    struct AxisMove {
        float distance; // how far the body may go along the axis
        bool blocked;   // a solid face cut the move short
    };
    void collectBodyBoxes(const GameObject& owner);
    // The free boxes that may meet `region` (solid ones only if asked), into `near`: every one
    // that a test of the step can find lies there, and some that it will not.
    void collectFreeNear(const Aabb& region, bool solidsOnly, std::vector<std::uint32_t>& near);
    // around_ afresh from every free box, and for one free box that moved.
    void listAround();
    void placeAround(std::uint32_t slot);
    void leaveAround(std::uint32_t slot);
    // What the body is to move by this step, or nothing for a kinematic body left in place.
    std::optional<Vec3> stepDelta(RigidBody& body, float dt) const;
    AxisMove sweepAxis(const GameObject& owner, int a, float move) const;
    // Moves the body's object and brings the boxes that moved with it up to date.
    void placeBody(GameObject& owner, Vec3 position);
    void findContacts();
    void dispatch(const Event& event);

    World& world_;
    std::vector<RigidBody*> bodies_;
    std::vector<FreeBox> free_;
    std::vector<FreeBox> freeSpare_; // the next free_ while it is built again
    std::vector<Entry> carriedBoxes_;
    std::vector<GameObject*> moved_;   // objects with boxes moved since the last step
    std::vector<GameObject*> changed_; // objects whose boxes may take part or not since
    bool layoutKnown_ = false;
    // The free boxes that meet aroundRegion_, a region round the latest place asked about: a
    // body moves a little at a time, so most steps look only at these.
    static constexpr float aroundReach = 4.0f;
    Aabb aroundRegion_{};
    bool aroundKnown_ = false;
    std::vector<std::uint32_t> around_;    // into free_
    std::vector<std::uint32_t> nearFree_;  // into free_: what the moving body may meet
    std::vector<std::uint32_t> bodyBoxes_; // into carriedBoxes_: the solid boxes of the body
    std::vector<std::uint32_t> carried_;   // into carriedBoxes_: every box the body carries
    bool carriedKnown_ = false;
    std::vector<Contact> contacts_;
    std::vector<Contact> nextContacts_;
    std::vector<Event> events_;
};

bool overlaps(const Aabb& a, const Aabb& b, float tolerance);

} // namespace engine
