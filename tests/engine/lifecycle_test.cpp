#include "Recorder.h"
#include "engine/World.h"

#include <gtest/gtest.h>

using enginetest::Journal;
using enginetest::Recorder;

TEST(Lifecycle, ObjectLifeRunsCreatedEnabledStartBeforeUpdateThenDisabled) {
    engine::World world;
    Journal journal;
    world.build([&] { world.createObject("a").addBehaviour<Recorder>(journal, "a"); });
    EXPECT_EQ(journal, (Journal{"a:created", "a:enabled"}));

    journal.clear();
    world.runFrame(0.03f); // one fixed step of 0.02 s falls in this frame
    EXPECT_EQ(journal, (Journal{"a:start", "a:fixedUpdate", "a:update", "a:lateUpdate"}));

    journal.clear();
    world.objects()[0]->setActive(false);
    world.runFrame(0.03f);
    world.objects()[0]->setActive(true);
    EXPECT_EQ(journal, (Journal{"a:disabled", "a:enabled"}));
}

TEST(Lifecycle, InactiveTemplateCopyStartsOnlyWhenFirstEnabled) {
    engine::World world;
    Journal journal;
    engine::Template factory = [&](engine::World& w) -> engine::GameObject& {
        auto& root = w.createObject("copy");
        root.addBehaviour<Recorder>(journal, "copy").recordFrames = false;
        return root;
    };
    auto& copy = world.instantiate(factory);
    copy.setActive(false); // as a pool does
    world.runFrame(1.0f / 60);
    EXPECT_EQ(journal, (Journal{"copy:created", "copy:enabled", "copy:disabled"}));

    journal.clear();
    copy.setActive(true);
    world.runFrame(1.0f / 60);
    copy.setActive(false);
    copy.setActive(true);
    world.runFrame(1.0f / 60);
    EXPECT_EQ(journal, (Journal{"copy:enabled", "copy:start", "copy:disabled", "copy:enabled"}));
}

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
    EXPECT_EQ(world.findWithTag("Untagged"), nullptr);
    parent.setActive(true);
    EXPECT_TRUE(child->activeInHierarchy());
    EXPECT_EQ(journal,
              (Journal{"child:created", "child:enabled", "child:disabled", "child:enabled"}));
}

TEST(Lifecycle, RemovalIsDeferredToTheEndOfTheFrame) {
    engine::World world;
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
    parent.animationOffset = {0, -2, 0};
    EXPECT_EQ(child.position(), (engine::Vec3{10, -2, -1}));
    child.setPosition({3, 4, 5});
    EXPECT_EQ(child.position(), (engine::Vec3{3, 4, 5}));
}
