/*
 * Pins down when a routine started by a behaviour runs, sleeps, wakes and dies. A test adds a
 * behaviour to an object in its own World, starts coroutines through startRoutine, and drives time
 * with runFrame. The coroutines bump counters on the behaviour, and the checks compare those
 * counters with the number of running routines and the frame pool's allocation count. Because
 * waits are served inside runFrame, wake times are checked to within one frame instead of exactly.
 */
#include "engine/World.h"

#include <gtest/gtest.h>

namespace {

// Several routines of one Waiter may sleep on the same wait member at once, up to 200 below, so
// the counters are totals over all of them.
class Waiter : public engine::Behaviour {
public:
    explicit Waiter(float seconds) : wait(seconds) {}
    engine::WaitForSeconds wait;
    int reachedFirstWait = 0;
    int resumed = 0;
    // Unscaled time of the latest WaitCO wake; it stays -1 until then, and LoopCO and FramesCO
    // never set it.
    double resumedAtRealTime = -1;

    engine::Routine WaitCO() {
        ++reachedFirstWait;
        co_await wait;
        ++resumed;
        resumedAtRealTime = world().time().unscaledTime;
    }
    engine::Routine LoopCO() {
        for (;;) {
            co_await wait;
            ++resumed;
        }
    }
    engine::Routine FramesCO() {
        co_await engine::nextFrame();
        ++resumed;
        co_await engine::nextFrame();
        ++resumed;
    }
    // Must be set before enabled() runs. Tests that leave it false start their routines by hand,
    // so re-enabling the object adds none.
    bool startInEnable = false;
    void enabled() override {
        if (startInEnable) {
            startRoutine(WaitCO());
        }
    }
};

} // namespace

TEST(Routines, StartedFromAHookRunsToItsFirstWaitAtOnce) {
    engine::World world;
    Waiter* waiter = nullptr;
    // The flag is set after addBehaviour, yet enabled() has to see it: the hook runs once the
    // build callback has finished, and by the time build returns the routine is already parked at
    // its wait.
    world.build([&] {
        waiter = &world.createObject("w").addBehaviour<Waiter>(1.0f);
        waiter->startInEnable = true;
    });
    EXPECT_EQ(waiter->reachedFirstWait, 1);
    EXPECT_EQ(waiter->resumed, 0);
    EXPECT_EQ(world.routines().running(), 1u);
}

TEST(Routines, WaitsLastTheirGameTimeAtAnyTimeScale) {
    struct Case {
        float seconds, timeScale;
        double realSeconds;
    };
    // The second case slows the game: 0.00005 s of game time at scale 0.0001 is 0.00005 / 0.0001 =
    // 0.5 s of real time, the same as the first.
    for (const Case c : {Case{0.5f, 1, 0.5}, Case{0.00005f, 0.0001f, 0.5}}) {
        engine::World world;
        world.time().timeScale = c.timeScale;
        auto& waiter = world.createObject("w").addBehaviour<Waiter>(c.seconds);
        waiter.startRoutine(waiter.WaitCO());
        const float frame = 0.01f;
        // 100 frames of 0.01 s give 1 s of real time, twice what is expected, so a wait that never
        // ends fails the assertion below instead of hanging.
        for (int i = 0; i < 100 && waiter.resumed == 0; ++i) {
            world.runFrame(frame);
        }
        ASSERT_EQ(waiter.resumed, 1) << c.seconds;
        EXPECT_GE(waiter.resumedAtRealTime, c.realSeconds - 1e-6) << c.seconds;
        EXPECT_LE(waiter.resumedAtRealTime, c.realSeconds + frame + 1e-6) << c.seconds;
    }
}

TEST(Routines, OneFrameWaitResumesOnTheNextFrame) {
    engine::World world;
    auto& waiter = world.createObject("w").addBehaviour<Waiter>(0.0f);
    waiter.startRoutine(waiter.FramesCO());
    // The second nextFrame() is awaited during this frame and must not be satisfied by it, so
    // resumed stops at 1.
    world.runFrame(0.01f);
    EXPECT_EQ(waiter.resumed, 1);
    world.runFrame(0.01f);
    EXPECT_EQ(waiter.resumed, 2);
    EXPECT_EQ(world.routines().running(), 0u);
}

TEST(Routines, DisablingTheOwnerEndsThemAndEnablingDoesNotRevive) {
    engine::World world;
    auto& object = world.createObject("w");
    auto& waiter = object.addBehaviour<Waiter>(0.1f);
    waiter.startRoutine(waiter.LoopCO());
    for (int i = 0; i < 30; ++i) {
        world.runFrame(0.01f);
    }
    const int before = waiter.resumed;
    // 0.3 s holds at most three waits of 0.1 s; asking for two leaves room for wakes that slip to
    // a later frame, since the next wait starts from the wake.
    EXPECT_GE(before, 2);
    object.setActive(false);
    // No frame runs in between: the routines are gone as soon as setActive returns.
    EXPECT_EQ(world.routines().running(), 0u);
    object.setActive(true);
    for (int i = 0; i < 30; ++i) {
        world.runFrame(0.01f);
    }
    EXPECT_EQ(waiter.resumed, before);
}

TEST(Routines, ARoutineMayDisableItsOwnObject) {
    engine::World world;
    struct SelfDisabler : engine::Behaviour {
        engine::WaitForSeconds wait{0.05f};
        bool ranPastDisable = false;
        engine::Routine CO() {
            // The disable happens while this coroutine is executing, so its frame has to stay
            // valid until the next co_await, where the routine ends.
            co_await wait;
            gameObject().setActive(false);
            ranPastDisable = true; // runs on to the next suspension, as engines do
            co_await wait;
            ranPastDisable = false;
        }
    };
    auto& object = world.createObject("w");
    auto& b = object.addBehaviour<SelfDisabler>();
    b.startRoutine(b.CO());
    // 0.2 s would cover both 0.05 s waits, so a routine that wrongly survived would reach the last
    // line and clear the flag.
    for (int i = 0; i < 20; ++i) {
        world.runFrame(0.01f);
    }
    EXPECT_TRUE(b.ranPastDisable);
    EXPECT_EQ(world.routines().running(), 0u);
}

TEST(Routines, SteadyStateStartsAllocateNothingNew) {
    engine::World world;
    auto& waiter = world.createObject("w").addBehaviour<Waiter>(0.02f);
    // Warms the pool with ten frames alive together, the same peak as in the rounds below. A 0.05
    // s frame outlasts the 0.02 s wait, so a batch is finished before the next one starts.
    for (int i = 0; i < 10; ++i) {
        waiter.startRoutine(waiter.WaitCO());
    }
    world.runFrame(0.05f);
    const std::size_t warm = world.routines().framePool().systemAllocations();
    for (int round = 0; round < 100; ++round) {
        for (int i = 0; i < 10; ++i) {
            waiter.startRoutine(waiter.WaitCO());
        }
        world.runFrame(0.05f);
    }
    EXPECT_EQ(world.routines().framePool().systemAllocations(), warm);
    // 10 warm-up routines plus 100 rounds of 10; the total shows that they all ran to the end and
    // gave their frames back.
    EXPECT_EQ(waiter.resumed, 1010);
}

TEST(Routines, ARoutineResumedByTheDuePassMayStartManyMore) {
    // More routines than the scheduler has room for up front: the slot array grows while the
    // due pass is walking its list, with another due routine still to come in it.
    struct Spawner : engine::Behaviour {
        engine::WaitForSeconds wait{0.01f};
        int childrenStarted = 0, childrenResumed = 0;
        bool laterRan = false;
        engine::Routine LaterCO() {
            co_await wait;
            laterRan = true;
        }
        engine::Routine ChildCO() {
            ++childrenStarted;
            co_await engine::nextFrame();
            ++childrenResumed;
        }
        engine::Routine SpawnCO() {
            co_await wait;
            for (int i = 0; i < 1100; ++i) {
                // A child runs to its nextFrame() inside this call, so all 1100 have started
                // before SpawnCO returns.
                startRoutine(ChildCO());
            }
        }
    };
    engine::World world;
    auto& spawner = world.createObject("spawner").addBehaviour<Spawner>();
    spawner.startRoutine(spawner.SpawnCO());
    // Started second with the same wait, so it falls due in the same pass, behind SpawnCO.
    spawner.startRoutine(spawner.LaterCO());
    world.runFrame(0.02f);
    EXPECT_TRUE(spawner.laterRan);
    EXPECT_EQ(spawner.childrenStarted, 1100);
    // Children started during a frame wait for the following one, even though the pass that
    // started them was still running.
    EXPECT_EQ(spawner.childrenResumed, 0);
    EXPECT_EQ(world.routines().running(), 1100u);
    world.runFrame(0.02f);
    EXPECT_EQ(spawner.childrenResumed, 1100);
    EXPECT_EQ(world.routines().running(), 0u);
}

TEST(Routines, AWorldHoldsTheFramesOfTwoHundredWaitingRoutinesWithoutAllocating) {
    // The game keeps up to about 170 routines waiting at once; the pool used to grow one malloc
    // per frame up to that peak, in the middle of a run.
    engine::World world;
    auto& waiter = world.createObject("w").addBehaviour<Waiter>(1.0f);
    for (int i = 0; i < 200; ++i) {
        waiter.startRoutine(waiter.WaitCO());
    }
    EXPECT_EQ(world.routines().running(), 200u);
    EXPECT_EQ(world.routines().framePool().systemAllocations(), 0u);
}

// Frames in which no wait is due skip the due pass: whatever starts, waits or ends between
// them, every routine still wakes in the first frame at or after its moment.
TEST(Routines, EachWakesInTheFirstFrameAtItsMomentWhateverStartsOrEndsBetween) {
    engine::World world;
    auto& slow = world.createObject("slow").addBehaviour<Waiter>(1.0f);
    auto& late = world.createObject("late").addBehaviour<Waiter>(0.3f);
    auto& frames = world.createObject("frames").addBehaviour<Waiter>(0.0f);
    auto& gone = world.createObject("gone").addBehaviour<Waiter>(0.05f);
    slow.startRoutine(slow.LoopCO());
    gone.startRoutine(gone.WaitCO());
    const float frame = 0.01f;
    struct Expect {
        int frame;
        int slow, late, frames;
    };
    // Running totals after that many 0.01 s frames. Slow wakes near 1 s and 2 s, late at 0.2 + 0.3
    // = 0.5 s, and frames in the two frames after its start at frame 20. The checks sit several
    // frames away from those moments, so rounding cannot tip them.
    const Expect checks[] = {
        {10, 0, 0, 0}, {45, 0, 0, 2}, {55, 0, 1, 2}, {110, 1, 1, 2}, {210, 2, 1, 2}};
    // Carries over from one check to the next, so it counts frames since the world began.
    int done = 0;
    for (const Expect& check : checks) {
        for (; done < check.frame; ++done) {
            if (done == 2) {
                gone.gameObject().setActive(
                    false); // ends before its moment: the bound it set stays
            }
            if (done == 20) {
                late.startRoutine(late.WaitCO()); // due at 0.5 s, before the loop's first wake
                frames.startRoutine(frames.FramesCO());
            }
            world.runFrame(frame);
        }
        EXPECT_EQ(slow.resumed, check.slow) << "frame " << check.frame;
        EXPECT_EQ(late.resumed, check.late) << "frame " << check.frame;
        EXPECT_EQ(frames.resumed, check.frames) << "frame " << check.frame;
    }
    EXPECT_EQ(gone.resumed, 0);
    EXPECT_NEAR(late.resumedAtRealTime, 0.5, frame + 1e-6);
}
