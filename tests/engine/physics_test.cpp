/*
 * Checks the fixed physics step: resting and sliding contacts, triggers, moves, gravity and the
 * boxes kept between calls. Most tests set up a Track, run a number of steps, and then count the
 * messages in its journal and read the cube's position. Two tests go through tables of changes to
 * make sure that a kept box follows each of them.
 */
#include "Recorder.h"
#include "engine/World.h"

#include <algorithm>
#include <gtest/gtest.h>

using zelk::testing::Journal;
using zelk::testing::Recorder;

namespace {

// A world with a journal, some boxes and one falling cube. The cube is 0.5 high and a box is 1
// high by default, so a cube resting on a box at height 0 has its center at 0.5 + 0.25 = 0.75, the
// height many tests start from or expect.
struct Track {
    engine::World world;
    Journal journal;
    engine::GameObject* cube = nullptr;

    engine::GameObject& box(const char* name, engine::Vec3 at, engine::Vec3 size = {1, 1, 1},
                            bool trigger = false) {
        auto& o = world.createObject(name);
        o.setLocalPosition(at);
        o.addCollider(size, {}, trigger);
        return o;
    }
    void makeCube(engine::Vec3 at) {
        cube = &world.createObject("cube");
        cube->setLocalPosition(at);
        cube->addCollider({0.5f, 0.5f, 0.5f});
        cube->addRigidBody();
        cube->addBehaviour<Recorder>(journal, "cube").recordFrames = false;
    }
    // Each frame is as long as one fixed step, 0.02 s, so a number of frames is also a number of
    // steps.
    void run(int steps) {
        for (int i = 0; i < steps; ++i) {
            world.runFrame(0.02f);
        }
    }
    // Compares whole entries, so the label, the hook and the other object's name must all match.
    int count(const std::string& entry) const {
        return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
    }
};

} // namespace

TEST(Physics, RestingCountsAsTouchingAndBeginsOnce) {
    Track t;
    t.box("a", {0, 0, 0});
    // Starts 0.25 above the rest height, so the contact begins with a real landing.
    t.makeCube({0, 1, 0});
    t.run(100);
    EXPECT_EQ(t.count("cube:collisionEnter a"), 1);
    EXPECT_NEAR(t.cube->position().y, 0.75f, 1e-4f);
    // Resting must clear the speed that gravity adds on each step; otherwise it would build up
    // over the 100 steps.
    EXPECT_EQ(t.cube->rigidBody()->velocity.y, 0.0f);
}

// The four boxes stand side by side with shared edges at x 0.5, 1.5 and 2.5. Their tops form one
// flat surface, yet each box counts as a contact of its own.
TEST(Physics, SlidingOntoAnAdjacentBoxIsANewBeginWithoutCatchingOnTheSeam) {
    Track t;
    for (int i = 0; i < 4; ++i) {
        t.box(i == 0 ? "p0" : (i == 1 ? "p1" : (i == 2 ? "p2" : "p3")),
              {static_cast<float>(i), 0, 0});
    }
    t.makeCube({0, 0.75f, 0});
    // Lets the cube settle on p0 before it is pushed.
    t.run(1);
    t.cube->rigidBody()->velocity = {3, 0, 0};
    // Fifty steps at 3 units per second cover 50 x 0.02 x 3 = 3 units, from the middle of p0 to
    // the middle of p3.
    for (int i = 0; i < 50; ++i) {
        t.cube->rigidBody()->velocity.x = 3; // a player drives it every step
        t.run(1);
    }
    for (const char* name : {"cube:collisionEnter p0", "cube:collisionEnter p1",
                             "cube:collisionEnter p2", "cube:collisionEnter p3"}) {
        EXPECT_EQ(t.count(name), 1) << name;
    }
    EXPECT_GT(t.cube->position().x, 2.9f); // it never caught on a shared edge
}

TEST(Physics, TriggerEntryAndExitOnceEach) {
    Track t;
    t.box("floor", {0, 0, 0}, {20, 1, 1});
    t.box("gate", {3, 1, 0}, {1, 1, 1}, true);
    t.makeCube({0, 0.75f, 0});
    // The cube travels 150 x 0.06 = 9 units. It meets the gate at x 2.25 and clears it at 3.75,
    // and it is still supported at the end because the floor reaches x 10.
    for (int i = 0; i < 150; ++i) {
        t.cube->rigidBody()->velocity.x = 3;
        t.run(1);
    }
    EXPECT_EQ(t.count("cube:triggerEnter gate"), 1);
    EXPECT_EQ(t.count("cube:triggerExit gate"), 1);
}

TEST(Physics, MessagesReachBothObjects) {
    Track t;
    auto& floor = t.box("floor", {0, 0, 0});
    floor.addBehaviour<Recorder>(t.journal, "floor").recordFrames = false;
    // Starts 0.05 above the rest height, a gap that it falls through well within the 10 steps.
    t.makeCube({0, 0.8f, 0});
    t.run(10);
    EXPECT_EQ(t.count("floor:collisionEnter cube"), 1);
    EXPECT_EQ(t.count("cube:collisionEnter floor"), 1);
}

TEST(Physics, AColliderThatDropsAwaySeparatesAndALaterLandingIsANewBegin) {
    Track t;
    auto& lift = t.box("lift", {0, 0, 0});
    t.makeCube({0, 0.75f, 0});
    t.run(5);
    ASSERT_EQ(t.count("cube:collisionEnter lift"), 1);
    // The box sinks faster than the cube falls, as a sinking platform does.
    for (int i = 0; i < 10; ++i) {
        // Half a unit per step is 25 units per second, far more than the cube can reach by falling
        // in these 10 steps.
        lift.setAnimationOffset(lift.animationOffset() - engine::Vec3{0, 0.5f, 0});
        t.run(1);
    }
    // At rest the two centers are 0.75 apart, so more than 0.8 means that the cube has really left
    // the box.
    EXPECT_GT(t.cube->position().y - lift.position().y, 0.8f);
    EXPECT_LT(t.cube->rigidBody()->velocity.y, 0.0f);
    // It rises back under the falling cube (or the cube lands on it): a new begin.
    lift.setAnimationOffset(
        {lift.animationOffset().x, t.cube->position().y - 2.0f, lift.animationOffset().z});
    // The box now stands 2 below the cube, which leaves 1.25 between their faces. The 1.2 s run
    // here is long enough for the cube to cover that and land.
    t.run(60);
    EXPECT_EQ(t.count("cube:collisionEnter lift"), 2);
}

// The step keeps the boxes no body carries from step to step: every way such a box can leave
// the place under a resting cube must reach it, and one put back must be met again.
TEST(Physics, EveryChangeOfAKeptBoxReachesTheStep) {
    using engine::BoxCollider;
    using engine::GameObject;
    using Apply = void (*)(engine::World&, GameObject & holder, GameObject & floor, BoxCollider&);
    using Undo = void (*)(GameObject & holder, GameObject & floor, BoxCollider&);
    const struct {
        const char* change;
        Apply apply;
        Undo undo; // none: the box does not come back
    } cases[] = {
        {"moved",
         [](auto&, auto&, auto& f, auto&) {
             f.setLocalPosition({0, -5, 2});
         },
         [](auto&, auto& f, auto&) {
             f.setLocalPosition({0, 0, 2});
         }},
        {"its parent moved",
         [](auto&, auto& h, auto&, auto&) {
             // The floor hangs from the holder, so it moves to x 9, away from the cube, while its
             // own local position stays the same.
             h.setLocalPosition({9, 0, -2});
         },
         [](auto& h, auto&, auto&) {
             h.setLocalPosition({0, 0, -2});
         }},
        {"its parent turned",
         [](auto&, auto& h, auto&, auto&) {
             // The floor lies 2 along the holder's z axis. A quarter turn swings that offset onto
             // x and puts the floor at (2, 0, -2), clear of the cube.
             h.setLocalEulerAngles({0, 90, 0});
         },
         [](auto& h, auto&, auto&) {
             h.setLocalEulerAngles({0, 0, 0});
         }},
        {"its animation offset",
         [](auto&, auto&, auto& f, auto&) {
             f.setAnimationOffset({0, -5, 0});
         },
         [](auto&, auto& f, auto&) {
             f.setAnimationOffset({0, 0, 0});
         }},
        {"its center moved",
         [](auto&, auto&, auto&, auto& b) {
             b.setCenter({0, -5, 0});
         },
         [](auto&, auto&, auto& b) {
             b.setCenter({0, 0, 0});
         }},
        {"it shrank to a sliver at the side",
         [](auto&, auto&, auto&, auto& b) {
             // The sliver spans x 0.485 to 0.495, while the cube reaches only to 0.25. The box is
             // still there and enabled but no longer under the cube.
             b.setSize({0.01f, 1, 1});
             b.setCenter({0.49f, 0, 0});
         },
         nullptr},
        {"switched off", [](auto&, auto&, auto&, auto& b) { b.setEnabled(false); },
         [](auto&, auto&, auto& b) { b.setEnabled(true); }},
        {"made a trigger", [](auto&, auto&, auto&, auto& b) { b.setTrigger(true); },
         [](auto&, auto&, auto& b) { b.setTrigger(false); }},
        {"its parent switched off", [](auto&, auto& h, auto&, auto&) { h.setActive(false); },
         [](auto& h, auto&, auto&) { h.setActive(true); }},
        {"moved to another parent",
         [](engine::World& w, auto&, auto& f, auto&) {
             auto& far = w.createObject("far");
             far.setLocalPosition({0, -50, 0});
             // The floor keeps its local position under the new parent, so it drops to y -50.
             f.setParent(&far);
         },
         nullptr},
        {"removed", [](engine::World& w, auto&, auto& f, auto&) { w.destroy(f); }, nullptr},
    };
    for (const auto& c : cases) {
        Track t;
        auto& holder = t.world.createObject("holder");
        holder.setLocalPosition({0, 0, -2});
        auto& floor = t.world.createObject("floor", &holder);
        floor.setLocalPosition({0, 0, 2}); // so that a quarter turn of the holder takes it away
        BoxCollider& box = floor.addCollider({1, 1, 1});
        t.box("far wall", {30, 0, 0}); // a box that stays put
        t.makeCube({0, 0.75f, 0});
        t.run(5);
        ASSERT_EQ(t.count("cube:collisionEnter floor"), 1) << c.change;
        c.apply(t.world, holder, floor, box);
        // In 20 steps, 0.4 s, the cube falls roughly 0.8 units, just enough to bring it from 0.75
        // to below 0. A step that still used the old box would hold it at 0.75.
        t.run(20);
        EXPECT_LT(t.cube->position().y, 0.0f) << c.change;
        if (c.undo) {
            // The cube goes back above the floor's place, with its speed cleared, before the box
            // returns, so it lands from 0.25 up and does not start inside the box.
            t.cube->setPosition({0, 1, 0});
            t.cube->rigidBody()->velocity = {};
            c.undo(holder, floor, box);
            t.run(30);
            EXPECT_NEAR(t.cube->position().y, 0.75f, 1e-4f) << c.change;
            // One begin from the first rest and one from the second landing: losing the box must
            // have ended the old contact.
            EXPECT_EQ(t.count("cube:collisionEnter floor"), 2) << c.change;
        }
    }
}

TEST(Physics, MovePositionGoesThroughTheStepAndStopsAtSolids) {
    Track t;
    t.box("floor", {0, 0, 0}, {10, 1, 10});
    t.box("wall", {2, 1.5f, 0}, {1, 2, 1});
    t.makeCube({0, 0.75f, 0});
    // Without gravity the cube ends exactly at its target, which allows the exact comparison
    // below.
    t.cube->rigidBody()->useGravity = false;
    t.cube->rigidBody()->movePosition({1, 1.5f, 0});
    t.run(1);
    EXPECT_EQ(t.cube->position(), (engine::Vec3{1, 1.5f, 0}));
    // The target lies wholly beyond the wall, which spans x 1.5 to 2.5, so looking for overlaps at
    // the end point alone would miss it. The way there has to be checked; the face at 1.5 less the
    // cube's half width of 0.25 gives 1.25.
    t.cube->rigidBody()->movePosition({3, 1.5f, 0});
    t.run(1);
    EXPECT_NEAR(t.cube->position().x, 1.25f, 1e-4f); // stopped at the wall's face
}

TEST(Physics, ABodyWithoutSupportFallsUnderGravity) {
    Track t;
    t.makeCube({0, 0, 0});
    t.run(50); // one second
    // Fifty steps of 0.02 s at 9.81 units per second squared. The fall is about 4.9 units, and the
    // check below leaves some room for the way the steps add up.
    EXPECT_NEAR(t.cube->rigidBody()->velocity.y, -9.81f, 1e-3f);
    EXPECT_LT(t.cube->position().y, -4.5f);
}

TEST(Physics, ContactsWithARemovedObjectAndItsChildrenAreForgotten) {
    Track t;
    t.box("floor", {0, 0, 0}, {20, 1, 1});
    auto& gates = t.world.createObject("gates");
    auto& gate = t.world.createObject("gate", &gates);
    // The gate spans heights 0.5 to 1.5, so the resting cube is inside it from the start.
    gate.setLocalPosition({0, 1, 0});
    gate.addCollider({1, 1, 1}, {}, true);
    t.makeCube({0, 0.75f, 0});
    t.run(2);
    ASSERT_EQ(t.count("cube:triggerEnter gate"), 1);
    ASSERT_EQ(t.count("cube:collisionEnter floor"), 1);
    // Removing the parent in a frame takes the gate with it; the cube is still inside.
    struct Remover : engine::Behaviour {
        engine::GameObject* target = nullptr;
        void update() override {
            if (target) {
                world().destroy(*target);
                // Cleared because the object is gone once this frame ends, and the following
                // frames must not use the pointer.
                target = nullptr;
            }
        }
    };
    t.world.createObject("remover").addBehaviour<Remover>().target = &gates;
    t.run(5);
    // A removed object sends no exit message, though the cube was inside it until the end.
    EXPECT_EQ(t.count("cube:triggerExit gate"), 0);
    EXPECT_EQ(t.count("cube:collisionEnter floor"), 1); // the floor's contact is kept
}

TEST(Physics, BoxesCarriedByAMovedBodyTouchWhereTheMoveLeftThem) {
    // The body jumps into a trigger in one step; the box is on the body's object, on a child,
    // or on a child with a body of its own. Entry comes in that same step.
    enum class Holder { Body, Child, ChildWithItsOwnBody };
    for (const Holder holder : {Holder::Body, Holder::Child, Holder::ChildWithItsOwnBody}) {
        Track t;
        t.box("gate", {3, 0, 0}, {1, 1, 1}, true);
        auto& body = t.world.createObject("body");
        auto& rigid = body.addRigidBody();
        rigid.useGravity = false;
        engine::GameObject* boxed = &body;
        if (holder != Holder::Body) {
            boxed = &t.world.createObject("child", &body);
            // Raised by 0.25, the child's box spans heights 0 to 0.5 and still fits within the
            // gate, which reaches from -0.5 to 0.5.
            boxed->setLocalPosition({0, 0.25f, 0});
            if (holder == Holder::ChildWithItsOwnBody) {
                auto& own = boxed->addRigidBody();
                own.useGravity = false;
                own.isKinematic = true;
            }
        }
        boxed->addCollider({0.5f, 0.5f, 0.5f});
        boxed->addBehaviour<Recorder>(t.journal, "probe").recordFrames = false;
        // A first step away from the gate, so that the entry can come only from the move that
        // follows.
        t.run(1);
        rigid.movePosition({3, 0, 0});
        t.run(1);
        // Touching has to be worked out from where the boxes are after the move. With their places
        // from before it, the entry would be missing from this step.
        EXPECT_EQ(t.count("probe:triggerEnter gate"), 1) << static_cast<int>(holder);
        EXPECT_EQ(boxed->position().x, 3.0f) << static_cast<int>(holder);
    }
}

// A box's world box is kept between calls: every way its placement can change must show in it,
// as the box worked out afresh from the same placement.
TEST(Physics, AWorldBoxFollowsEveryChangeOfItsPlacement) {
    engine::World world;
    auto& grand = world.createObject("grand");
    auto& parent = world.createObject("parent", &grand);
    auto& child = world.createObject("child", &parent);
    child.setLocalPosition({1, 0, 0});
    // The center lies 0.5 beside the child, which is at x 1, so the box spans x 1.5 - 1 to 1.5 +
    // 1, that is 0.5 to 2.5.
    engine::BoxCollider& box = child.addCollider({2, 1, 4}, {0.5f, 0, 0});
    auto& other = world.createObject("other");
    other.setLocalPosition({0, 7, 0});
    // Asking for the box after each change also makes sure that there is a kept one, which the
    // next change has to replace.
    const auto expectBox = [&](engine::Vec3 min, engine::Vec3 max, const char* after) {
        const engine::Aabb b = box.worldBox();
        EXPECT_EQ(b.min, min) << after;
        EXPECT_EQ(b.max, max) << after;
    };
    expectBox({0.5f, -0.5f, -2}, {2.5f, 0.5f, 2}, "built");
    // The cases build on each other: nothing is put back between them, so their order matters and
    // an expected box includes the earlier changes.
    const struct {
        const char* change;
        void (*apply)(engine::GameObject& grand, engine::GameObject& parent,
                      engine::GameObject& child, engine::GameObject& other,
                      engine::BoxCollider& box);
        engine::Vec3 min, max;
    } cases[] = {
        {"the grandparent moves",
         [](auto& g, auto&, auto&, auto&, auto&) {
             g.setLocalPosition({0, 2, 0});
         },
         {0.5f, 1.5f, -2},
         {2.5f, 2.5f, 2}},
        {"the parent is placed in the world",
         [](auto&, auto& p, auto&, auto&, auto&) {
             // This is a world position: the child ends at x 11 and the box center at 11.5, while
             // the height of 2 matches what the grandparent already gives.
             p.setPosition({10, 2, 0});
         },
         {10.5f, 1.5f, -2},
         {12.5f, 2.5f, 2}},
        {"the parent's animation offset",
         [](auto&, auto& p, auto&, auto&, auto&) {
             p.setAnimationOffset({0, -1, 0});
         },
         {10.5f, 0.5f, -2},
         {12.5f, 1.5f, 2}},
        {"the grandparent turns a quarter",
         [](auto& g, auto&, auto&, auto&, auto&) {
             // The turn takes x onto negative z, so the center at x 11.5 goes to z -11.5. The
             // sides change places too: the length of 4 now lies along x and the 2 along z.
             g.setLocalEulerAngles({0, 90, 0});
         },
         {-2, 0.5f, -12.5f},
         {2, 1.5f, -10.5f}},
        {"the center and size",
         [](auto& g, auto&, auto&, auto&, engine::BoxCollider& b) {
             // Turned back first, so the new center and size are seen without the swapped axes.
             // The parent's offset of -1 still holds, which puts the box center at (11, 1, 0).
             g.setLocalEulerAngles({0, 0, 0});
             b.setCenter({0, 0, 0});
             b.setSize({1, 1, 1});
         },
         {10.5f, 0.5f, -0.5f},
         {11.5f, 1.5f, 0.5f}},
        {"the child moves to another parent",
         [](auto&, auto&, auto& c, auto& o, auto&) { c.setParent(&o); },
         {0.5f, 6.5f, -0.5f},
         {1.5f, 7.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(cases)));
        c.apply(grand, parent, child, other, box);
        expectBox(c.min, c.max, c.change);
    }
}
