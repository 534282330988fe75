/*
 * Checks the order in which a world calls behaviour hooks, and how switching, parenting and
 * removal change it. Most tests build a small world, run frames of a chosen length and compare a
 * shared journal exactly, clearing it between phases so that a comparison covers one phase. Where
 * hooks cannot show the result, the tests read the object list, the routines, the UI or the
 * positions instead.
 */
#include "Recorder.h"
#include "engine/World.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelk::testing::Journal;
using zelk::testing::Recorder;

TEST(Lifecycle, ObjectLifeRunsCreatedEnabledStartBeforeUpdateThenDisabled) {
    engine::World world;
    Journal journal;
    // Building creates and enables the behaviour but does not start it; start waits for the first
    // frame.
    world.build([&] { world.createObject("a").addBehaviour<Recorder>(journal, "a"); });
    EXPECT_EQ(journal, (Journal{"a:created", "a:enabled"}));

    journal.clear();
    world.runFrame(0.03f); // one fixed step of 0.02 s falls in this frame
    EXPECT_EQ(journal, (Journal{"a:start", "a:fixedUpdate", "a:update", "a:lateUpdate"}));

    journal.clear();
    world.objects()[0]->setActive(false);
    // A whole frame passes while the object is off and adds nothing to the journal. The enabled
    // entry comes straight from setActive, since no frame follows it.
    world.runFrame(0.03f);
    world.objects()[0]->setActive(true);
    EXPECT_EQ(journal, (Journal{"a:disabled", "a:enabled"}));
}

// Start is put off until a frame finds the object active, and it runs once. Here the copy goes off
// before its first frame, so start stays pending until the copy is switched on again.
TEST(Lifecycle, InactiveTemplateCopyStartsOnlyWhenFirstEnabled) {
    engine::World world;
    Journal journal;
    engine::Template factory = [&](engine::World& w) -> engine::GameObject& {
        auto& root = w.createObject("copy");
        root.addBehaviour<Recorder>(journal, "copy").recordFrames = false;
        return root;
    };
    auto& copy = world.instantiate(factory);
    // instantiate has already enabled the copy by now, which is why the journal holds an enabled
    // and a disabled entry but no start.
    copy.setActive(false); // as a pool does
    world.runFrame(1.0f / 60);
    EXPECT_EQ(journal, (Journal{"copy:created", "copy:enabled", "copy:disabled"}));

    journal.clear();
    copy.setActive(true);
    world.runFrame(1.0f / 60);
    // The copy has started by now, so this second round adds disabled and enabled but no second
    // start.
    copy.setActive(false);
    copy.setActive(true);
    world.runFrame(1.0f / 60);
    EXPECT_EQ(journal, (Journal{"copy:enabled", "copy:start", "copy:disabled", "copy:enabled"}));
}

// A pool's copy built switched off: created, never enabled, listed nowhere until it is laid;
// then it lives as a copy switched off after its build does.
TEST(Lifecycle, ATreeBuiltSwitchedOffIsNeverEnabledUntilSwitchedOn) {
    engine::World world;
    Journal journal;
    auto& copy = world.buildSwitchedOff([&]() -> engine::GameObject& {
        auto& root = world.createObject("copy");
        root.addBehaviour<Recorder>(journal, "copy").recordFrames = false;
        auto& part = world.createObject("part", &root);
        part.addCollider({1, 1, 1});
        part.addAnimator();
        part.addBehaviour<Recorder>(journal, "part").recordFrames = false;
        return root;
    });
    world.runFrame(1.0f / 60);
    EXPECT_EQ(journal, (Journal{"copy:created", "part:created"}));
    // Only the root carries the switched-off flag. The part keeps its own flag on and is inactive
    // through its parent, so switching the root on is enough to bring the whole tree to life.
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_FALSE(copy.child(0)->activeInHierarchy());
    EXPECT_TRUE(copy.child(0)->activeSelf());
    EXPECT_EQ(world.activeLists().physicsObjects().size(), 0u);

    journal.clear();
    copy.setActive(true);
    world.runFrame(1.0f / 60);
    // The whole tree is enabled, parent before child, before the first start runs.
    EXPECT_EQ(journal, (Journal{"copy:enabled", "part:enabled", "copy:start", "part:start"}));
    EXPECT_EQ(world.activeLists().physicsObjects().size(), 1u);
}

// activeSelf is an object's own switch, while activeInHierarchy also depends on its parent.
// Switching the parent leaves the child's own flag alone but still calls the child's disabled and
// enabled hooks.
TEST(Lifecycle, ParentDisablesChildrenAndActiveInHierarchyFollows) {
    engine::World world;
    Journal journal;
    engine::GameObject* child = nullptr;
    world.build([&] {
        auto& parent = world.createObject("parent");
        child = &world.createObject("child", &parent);
        child->addBehaviour<Recorder>(journal, "child").recordFrames = false;
    });
    auto& parent = *child->parent();
    parent.setActive(false);
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    // Both objects are inactive here, and a search by tag passes over inactive objects.
    EXPECT_EQ(world.findWithTag("Untagged"), nullptr);
    parent.setActive(true);
    EXPECT_TRUE(child->activeInHierarchy());
    EXPECT_EQ(journal,
              (Journal{"child:created", "child:enabled", "child:disabled", "child:enabled"}));
}

TEST(Lifecycle, RemovalIsDeferredToTheEndOfTheFrame) {
    engine::World world;
    // Looks at the world from inside the same update that asked for the removal, because once
    // runFrame returns the object is already gone and the state in between can no longer be seen.
    struct Remover : engine::Behaviour {
        bool* stillThere = nullptr;
        void update() override {
            world().destroy(gameObject());
            // Still in the world until the frame ends, but no longer found by tag.
            *stillThere = world().objects().size() == 1 && !world().findWithTag("Doomed");
        }
    };
    bool stillThereAfterDestroy = false;
    auto& object = world.createObject("doomed");
    object.setTag("Doomed");
    object.addBehaviour<Remover>().stillThere = &stillThereAfterDestroy;
    world.runFrame(1.0f / 60);
    EXPECT_TRUE(stillThereAfterDestroy);
    EXPECT_TRUE(world.objects().empty());
}

TEST(Lifecycle, PlacementFollowsParentYawAndAnimationOffset) {
    engine::World world;
    auto& parent = world.createObject("parent");
    auto& child = world.createObject("child", &parent);
    parent.setLocalPosition({10, 0, 0});
    parent.setLocalEulerAngles({0, 90, 0});
    child.setLocalPosition({1, 0, 0});
    // A quarter turn of the parent turns the child's +X offset into -Z.
    EXPECT_EQ(child.position(), (engine::Vec3{10, 0, -1}));
    // A parent's animation offset carries its children along: the child's y goes from 0 to -2
    // while its local position stays the same.
    parent.setAnimationOffset({0, -2, 0});
    EXPECT_EQ(child.position(), (engine::Vec3{10, -2, -1}));
    // setPosition takes a world position, so the parent's turn and its offset of -2 must be worked
    // back out of it for the child to read exactly (3, 4, 5).
    child.setPosition({3, 4, 5});
    EXPECT_EQ(child.position(), (engine::Vec3{3, 4, 5}));
}

namespace {
// Destroys another object when its own object stops being active.
struct TakesOtherAlong : engine::Behaviour {
    // Must be set before this object is switched off or removed, since disabled() dereferences it
    // unchecked.
    engine::GameObject* other = nullptr;
    // Picks the path of the removal: true asks for it from update, inside a frame; false leaves it
    // to the test to call destroy between frames.
    bool destroySelfInUpdate = false;
    void update() override {
        if (destroySelfInUpdate) {
            world().destroy(gameObject());
        }
    }
    void disabled() override { world().destroy(*other); }
};
// Runs a routine that never ends by itself, so a count of no running routines proves that removing
// the object ended it.
struct Ticker : engine::Behaviour {
    engine::WaitForSeconds wait{0.01f};
    engine::Routine TickCO() {
        for (;;) {
            co_await wait;
        }
    }
    void start() override { startRoutine(TickCO()); }
};
} // namespace

TEST(Lifecycle, AnObjectRemovedByAnotherOnesDisabledHookGoesTheWholeWay) {
    // The other object comes first in creation order, so the removal pass has already walked
    // past it when the hook removes it; a bystander after them stays.
    struct Case {
        const char* name;
        bool inFrame;
    };
    for (const Case c : {Case{"in a frame", true}, Case{"outside a frame", false}}) {
        engine::World world;
        Journal journal;
        auto& canvas = world.createObject("canvas");
        canvas.addUi(engine::UiKind::Canvas, {0, 0, 1080, 1920});
        canvas.addBehaviour<Recorder>(journal, "canvas").recordFrames = false;
        canvas.addBehaviour<Ticker>();
        auto& button = world.createObject("button", &canvas);
        button.addUi(engine::UiKind::Button, {0, 0, 1080, 1920});
        auto& doomed = world.createObject("doomed");
        auto& taker = doomed.addBehaviour<TakesOtherAlong>();
        taker.other = &canvas;
        auto& bystander = world.createObject("bystander");
        // This frame starts the Ticker, so that there is a running routine for the removal to end.
        world.runFrame(0.02f);
        ASSERT_EQ(world.routines().running(), 1u) << c.name;
        journal.clear();

        taker.destroySelfInUpdate = c.inFrame;
        if (c.inFrame) {
            world.runFrame(0.02f);
        } else {
            // No frame end is coming to finish the work, so destroy has to complete before it
            // returns, including the removal of the canvas that the disabled hook asks for in the
            // middle of it.
            world.destroy(doomed);
        }
        // Of the four objects only the bystander is left: doomed was removed directly, the canvas
        // by the hook, and the button along with its parent canvas.
        ASSERT_EQ(world.objects().size(), 1u) << c.name;
        EXPECT_EQ(world.objects()[0].get(), &bystander) << c.name;
        EXPECT_EQ(journal, (Journal{"canvas:disabled"})) << c.name;
        EXPECT_EQ(world.routines().running(), 0u) << c.name;
        EXPECT_TRUE(world.ui().drawList().empty()) << c.name;
        // The point is the middle of the 1080 by 1920 button, so a button still registered with
        // the UI would be hit.
        EXPECT_EQ(world.ui().hitTest(540, 960), nullptr) << c.name;
        // One more frame walks the world's lists after the removal, where an entry left behind for
        // a removed object would be used.
        world.runFrame(0.02f);
    }
}

TEST(Lifecycle, RemovingAParentOutsideAFrameTakesAllItsChildrenInOnePass) {
    engine::World world;
    Journal journal;
    auto& parent = world.createObject("parent");
    parent.addBehaviour<Recorder>(journal, "parent").recordFrames = false;
    for (const char* name : {"first", "second"}) {
        world.createObject(name, &parent).addBehaviour<Recorder>(journal, name).recordFrames =
            false;
    }
    // Hangs below "second", the child at index 1. It has no recorder, so its removal shows only in
    // the object count.
    world.createObject("grandchild", parent.child(1));
    auto& bystander = world.createObject("bystander");
    journal.clear();
    world.destroy(parent);
    // The parent is told first, then its children in creation order, each once.
    EXPECT_EQ(journal, (Journal{"parent:disabled", "first:disabled", "second:disabled"}));
    ASSERT_EQ(world.objects().size(), 1u);
    EXPECT_EQ(world.objects()[0].get(), &bystander);
}

TEST(Lifecycle, ABehaviourAddedByAnEnabledHookIsEnabledOnce) {
    struct Adder : engine::Behaviour {
        // Also serves as the flag for work still to do: it is cleared after the first use, so a
        // later enabling adds no further behaviour.
        Journal* journal = nullptr;
        void enabled() override {
            if (journal) {
                gameObject().addBehaviour<Recorder>(*journal, "added").recordFrames = false;
                journal = nullptr;
            }
        }
    };
    struct Case {
        const char* name;
        bool enabledAfterTheBuild;
    };
    for (const Case c : {Case{"built active", false}, Case{"enabled after the build", true}}) {
        engine::World world;
        Journal journal;
        engine::GameObject* object = nullptr;
        world.build([&] {
            object = &world.createObject("object");
            object->addBehaviour<Adder>().journal = &journal;
            object->addBehaviour<Recorder>(journal, "own").recordFrames = false;
            // In the second case the object leaves the build switched off, so the Adder's hook
            // runs from setActive and not from the end of the build.
            object->setActive(!c.enabledAfterTheBuild);
        });
        if (c.enabledAfterTheBuild) {
            journal.clear();
            object->setActive(true);
        } else {
            // Enabled hooks run after the whole build function, so own:created is the first entry,
            // ahead of what the Adder brings in.
            journal.erase(journal.begin()); // own:created
        }
        // The Adder was added first, so its hook runs before "own" is enabled. The new behaviour
        // is created and enabled inside that hook, and the walk over the object's behaviours,
        // which still has "own" to come, must not enable it a second time.
        EXPECT_EQ(journal, (Journal{"added:created", "added:enabled", "own:enabled"})) << c.name;
        world.runFrame(0.02f);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "added:start"), 1) << c.name;
    }
}

namespace {
// On update, does to the other objects what `act` says, then notes its own update.
struct Actor : engine::Behaviour {
    // Must be set before the first update, which uses it unchecked. The object "g" made during a
    // walk gets none, so that case relies on a new object not being updated in the frame that made
    // it.
    Journal* journal = nullptr;
    std::string label;
    std::function<void()> act;
    void update() override {
        journal->push_back(label + ":update");
        if (act) {
            act();
            // Cleared so that the act happens in one frame only. This writes to the behaviour
            // after the act, so an Actor that removes its own object must stay alive until its
            // update has returned.
            act = nullptr;
        }
    }
};
// Overrides no frame hook: a walk has nothing to call on it.
struct Quiet : engine::Behaviour {};
using Objects = std::vector<engine::GameObject*>;
} // namespace

TEST(Lifecycle, AHookWalkSeesChangesMadeDuringItAsAWalkOfEveryObjectWould) {
    // Objects a..f in creation order, each started; c acts during its update. What a walk of
    // every object does: objects behind the walk (a, b) are not called again however they
    // change; ahead of it, an object switched off or removed is skipped, one switched on again
    // is called; the acting object's own later behaviour is called though its object is now
    // flagged for removal.
    struct Case {
        const char* name;
        // Receives the objects by index in creation order: 0 is a, 2 is the acting c, 3 is d and 4
        // is e.
        std::function<void(Objects&)> act; // on c's update
        Journal expected;
    };
    const std::vector<Case> cases = {
        {"ahead switched off",
         [](Objects& o) { o[4]->setActive(false); },
         {"a:update", "b:update", "c:update", "c2:update", "d:update", "f:update"}},
        {"ahead switched off and on again",
         [](Objects& o) {
             o[3]->setActive(false);
             o[3]->setActive(true);
         },
         {"a:update", "b:update", "c:update", "c2:update", "d:update", "e:update", "f:update"}},
        {"behind switched off and on again",
         [](Objects& o) {
             o[0]->setActive(false);
             o[0]->setActive(true);
         },
         {"a:update", "b:update", "c:update", "c2:update", "d:update", "e:update", "f:update"}},
        {"ahead removed",
         [](Objects& o) { o[3]->world().destroy(*o[3]); },
         {"a:update", "b:update", "c:update", "c2:update", "e:update", "f:update"}},
        {"itself removed",
         [](Objects& o) { o[2]->world().destroy(*o[2]); },
         {"a:update", "b:update", "c:update", "c2:update", "d:update", "e:update", "f:update"}},
        {"itself switched off",
         [](Objects& o) { o[2]->setActive(false); },
         {"a:update", "b:update", "c:update", "d:update", "e:update", "f:update"}},
        {"a new object made",
         [](Objects& o) { o[2]->world().createObject("g").addBehaviour<Actor>(); },
         {"a:update", "b:update", "c:update", "c2:update", "d:update", "e:update", "f:update"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World world;
        Journal journal;
        std::vector<engine::GameObject*> objects;
        std::vector<Actor*> actors;
        world.build([&] {
            for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
                auto& object = world.createObject(name);
                // Puts a behaviour without an update ahead of the Actor on each object, so the
                // walk has to pass over it and still reach the Actor.
                object.addBehaviour<Quiet>();
                auto& actor = object.addBehaviour<Actor>();
                actor.journal = &journal;
                actor.label = name;
                actors.push_back(&actor);
                objects.push_back(&object);
            }
            // A second Actor on c shows what happens to the rest of the acting object's own
            // behaviours: c2 is still called when c is flagged for removal, but not when c is
            // switched off.
            auto& second = objects[2]->addBehaviour<Actor>();
            second.journal = &journal;
            second.label = "c2";
        });
        world.runFrame(1.0f / 60); // every behaviour starts
        journal.clear();
        // Set after the journal is cleared, so the act falls in the one frame that is compared.
        actors[2]->act = [&] { c.act(objects); };
        world.runFrame(1.0f / 60);
        EXPECT_EQ(journal, c.expected);
    }
}
