// The rules the engine states and checks (engine/Contract.h): each one broken on purpose stops
// the program with the rule's words, in the builds that check them.

#include "engine/InputObserver.h"
#include "engine/World.h"

#include <gtest/gtest.h>

namespace {

struct SilentObserver : engine::InputObserver {
    void sceneLoading() override {}
    void frameStarting(std::int64_t, const engine::Input&) override {}
    void uiOperation(const engine::UiOperation&) override {}
    void appPaused(bool) override {}
    void frameEnded() override {}
};

// An input observer that tries to change the world it watches.
struct MeddlingObserver : SilentObserver {
    explicit MeddlingObserver(engine::World& world) : world(world) {}
    void frameEnded() override { world.createObject("made by an observer"); }
    engine::World& world;
};

class Contracts : public ::testing::Test {
protected:
    void SetUp() override {
#if !ZELK_CONTRACTS
        GTEST_SKIP() << "this build does not check the rules (ZELK_CONTRACTS is off)";
#endif
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(Contracts, AFixedStepObserverCreatesNoObjects) {
    EXPECT_DEATH(
        {
            engine::World world;
            world.setFixedStepObserver([&world] { world.createObject("made by an observer"); });
            world.runFrame(0.02f);
        },
        "broken rule at [./]*src/engine/World.cpp:[0-9]+: an observer of the world creates no objects");
}

TEST_F(Contracts, AFixedStepObserverRemovesNoObjects) {
    EXPECT_DEATH(
        {
            engine::World world;
            engine::GameObject& object = world.createObject("watched");
            world.setFixedStepObserver([&] { world.destroy(object); });
            world.runFrame(0.02f);
        },
        "an observer of the world removes no objects");
}

TEST_F(Contracts, AnInputObserverChangesNothing) {
    EXPECT_DEATH(
        {
            engine::World world;
            MeddlingObserver observer(world);
            world.setInputObserver(&observer);
            world.runFrame(0.02f);
        },
        "an observer of the world creates no objects");
}

TEST_F(Contracts, TheWorldHasOneInputObserver) {
    engine::World world;
    SilentObserver first, second;
    world.setInputObserver(&first);
    world.setInputObserver(&first); // the same one again is no second observer
    EXPECT_DEATH(world.setInputObserver(&second), "the world has one input observer");
    world.setInputObserver(nullptr);
    world.setInputObserver(&second); // once the first is removed
    EXPECT_EQ(world.inputObserver(), &second);
    world.setInputObserver(nullptr);
}

TEST_F(Contracts, TheWorldHasOneFixedStepObserver) {
    engine::World world;
    world.setFixedStepObserver([] {});
    EXPECT_DEATH(world.setFixedStepObserver([] {}), "the world has one fixed-step observer");
}

TEST_F(Contracts, GameTimeRunsForward) {
    EXPECT_DEATH(
        {
            engine::World world;
            world.time().timeScale = -1;
            world.runFrame(0.02f);
        },
        "game time runs forward");
}

// Once the observer is done the world is open again: the lock is held only while it runs.
TEST(ObserverLock, EndsWithTheObserver) {
    engine::World world;
    int steps = 0;
    world.setFixedStepObserver([&steps] { ++steps; });
    world.runFrame(0.05f);
    EXPECT_EQ(steps, 2);
    world.createObject("made after the steps");
    EXPECT_EQ(world.objects().size(), 1u);
}

} // namespace
