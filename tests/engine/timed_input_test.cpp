// Presses and releases of the hold control that carry the moment they were made act in the fixed
// step that moment falls in; clicks and untimed events keep to the input phase.
#include "engine/World.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Where each operation reached its control: the steps the world had run when it did, and the
// place in the frame the observer was told.
struct Taken {
    engine::UiOperation::Kind kind;
    std::int64_t stepsBefore;
    std::uint32_t place;
    bool operator==(const Taken&) const = default;
};
[[maybe_unused]] void PrintTo(const Taken& t, std::ostream* out) {
    *out << "{kind " << int(t.kind) << ", after " << t.stepsBefore << " steps, place " << t.place
         << "}";
}

struct TimedScreen : engine::InputObserver {
    engine::World world;
    std::vector<Taken> taken;
    std::int64_t stepsAtFrameStart = 0;

    TimedScreen() {
        auto& canvas = world.createObject("canvas");
        canvas.addUi(engine::UiKind::Canvas, {0, 0, 1080, 1920});
        auto& hold = world.createObject("hold", &canvas)
                         .addUi(engine::UiKind::HoldControl, {0, 0, 1080, 1920});
        hold.onPress = [] {};
        hold.onRelease = [] {};
        auto& button = world.createObject("start", &canvas)
                           .addUi(engine::UiKind::Button, {440, 900, 200, 100});
        button.action = "BeginGame";
        button.onClick = [] {};
        world.setInputObserver(this);
    }
    ~TimedScreen() override { world.setInputObserver(nullptr); }

    void sceneLoading() override {}
    void frameStarting(std::int64_t, const engine::Input&) override {
        stepsAtFrameStart = world.time().fixedStepCount;
    }
    void uiOperation(const engine::UiOperation& operation) override {
        taken.push_back(
            {operation.kind, world.time().fixedStepCount - stepsAtFrameStart, operation.step});
    }
    void appPaused(bool) override {}
    void frameEnded() override {}
};

using K = engine::UiOperation;

} // namespace

TEST(TimedInput, APressActsInTheFixedStepItsMomentFallsIn) {
    struct Case {
        const char* name;
        std::int64_t frameMicros;
        float timeScale;
        std::int64_t pressMicros;
        std::uint32_t place; // 0: the input phase
    };
    // A 50 ms frame runs steps ending 20 and 40 ms into it; at half speed an 80 ms frame runs
    // steps ending 40 and 80 ms in.
    const Case cases[] = {
        {"at the stretch's start", 50'000, 1, 0, 1},
        {"on the first step's moment", 50'000, 1, 20'000, 1},
        {"just after it", 50'000, 1, 20'001, 2},
        {"on the last step's moment", 50'000, 1, 40'000, 2},
        {"after the last step", 50'000, 1, 40'001, 0},
        {"past the frame's end", 50'000, 1, 900'000, 0},
        {"half speed, first step", 80'000, 0.5f, 39'000, 1},
        {"half speed, second step", 80'000, 0.5f, 41'000, 2},
        {"menus open: no step runs", 50'000, 0.0001f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimedScreen s;
        s.world.time().timeScale = c.timeScale;
        ASSERT_TRUE(s.world.ui().pressHoldControl(1, engine::EventTime::at(c.pressMicros)));
        s.world.runFrameMicros(c.frameMicros);
        ASSERT_EQ(s.taken.size(), 1u) << c.name;
        // Handed over before step k, the press has seen k - 1 steps of its frame run.
        const std::int64_t before =
            c.place == 0 ? s.world.time().fixedStepCount : static_cast<std::int64_t>(c.place) - 1;
        EXPECT_EQ(s.taken[0], (Taken{K::Press, before, c.place})) << c.name;
    }
}

TEST(TimedInput, EventsKeepTheirOrderAndClicksWaitForTheInputPhase) {
    TimedScreen s;
    engine::UiSystem& ui = s.world.ui();
    // A hold at 5 ms, let go at 25 ms; a click on the start button made at 30 ms holds back the
    // press made at 35 ms behind it, and an untimed release comes last.
    ui.pressHoldControl(1, engine::EventTime::at(5'000));
    ui.releaseHoldControl(1, engine::EventTime::at(25'000));
    ui.pointerDown(2, 500, 950, engine::EventTime::at(30'000));
    ui.pointerUp(2, 500, 950, engine::EventTime::at(30'000));
    ui.pressHoldControl(1, engine::EventTime::at(35'000));
    ui.releaseHoldControl(1);
    s.world.runFrameMicros(100'000); // steps end 20, 40, 60, 80 and 100 ms in
    const std::vector<Taken> expected = {{K::Press, 0, 1},
                                         {K::Release, 1, 2},
                                         {K::Click, 5, 0},
                                         {K::Press, 5, 0},
                                         {K::Release, 5, 0}};
    EXPECT_EQ(s.taken, expected);

    // A release made in a frame with no step left goes in that frame's input phase.
    s.taken.clear();
    ui.pressHoldControl(1, engine::EventTime::at(0));
    s.world.runFrameMicros(10'000);
    ui.releaseHoldControl(1, engine::EventTime::at(9'000));
    s.world.runFrameMicros(10'000);
    EXPECT_EQ(s.taken, (std::vector<Taken>{{K::Press, 0, 0}, {K::Release, 0, 1}}));
}

TEST(TimedInput, AReplayedPlaceActsBeforeTheSameStep) {
    TimedScreen s;
    engine::UiSystem& ui = s.world.ui();
    ui.queueOperation({K::Press, {}}, engine::EventTime::beforeStep(3));
    ui.queueOperation({K::Release, {}}, engine::EventTime::beforeStep(3));
    ui.queueOperation({K::Press, {}}, engine::EventTime::beforeStep(9)); // the frame has 5
    s.world.runFrameMicros(100'000);
    EXPECT_EQ(s.taken,
              (std::vector<Taken>{{K::Press, 2, 3}, {K::Release, 2, 3}, {K::Press, 5, 0}}));
}
