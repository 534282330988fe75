#include "engine/World.h"

#include <gtest/gtest.h>

namespace {
struct Screen {
    engine::World world;
    int clicks = 0, presses = 0, releases = 0;
    engine::GameObject* canvas = nullptr;
    engine::GameObject* button = nullptr;
    engine::GameObject* hold = nullptr;

    Screen() {
        canvas = &world.createObject("canvas");
        canvas->addUi(engine::UiKind::Canvas, {0, 0, 1080, 1920});
        hold = &world.createObject("hold", canvas);
        auto& h = hold->addUi(engine::UiKind::HoldControl, {0, 0, 1080, 1920});
        h.onPress = [this] { ++presses; };
        h.onRelease = [this] { ++releases; };
        button = &world.createObject("start", canvas);
        auto& b = button->addUi(engine::UiKind::Button, {440, 900, 200, 100});
        b.action = "BeginGame";
        b.onClick = [this] { ++clicks; };
    }
    engine::GameObject& cover(engine::UiRect rect) {
        auto& panel = world.createObject("popup", canvas);
        panel.addUi(engine::UiKind::Panel, rect);
        return panel;
    }
};
} // namespace

TEST(Ui, ShownButtonClicksThroughHitTesting) {
    Screen s;
    EXPECT_TRUE(s.world.ui().clickAction("BeginGame"));
    EXPECT_EQ(s.clicks, 0); // queued for the input phase
    s.world.runFrame(0.02f);
    EXPECT_EQ(s.clicks, 1);
    // A tap elsewhere reaches the hold control beneath, not the button.
    s.world.ui().pointerDown(0, 10, 10);
    s.world.ui().pointerUp(0, 10, 10);
    s.world.runFrame(0.02f);
    EXPECT_EQ(s.clicks, 1);
    EXPECT_EQ(s.presses, 1);
    EXPECT_EQ(s.releases, 1);
}

TEST(Ui, HiddenOrCoveredButtonsCannotBeClicked) {
    {
        Screen s;
        s.button->setActive(false);
        EXPECT_FALSE(s.world.ui().clickAction("BeginGame"));
    }
    {
        Screen s;
        s.canvas->setActive(false); // hidden through its parent
        EXPECT_FALSE(s.world.ui().clickAction("BeginGame"));
        EXPECT_FALSE(s.world.ui().pressHoldControl(engine::UiSystem::consolePointer));
    }
    {
        Screen s;
        s.cover({0, 0, 1080, 1920});
        EXPECT_FALSE(s.world.ui().clickAction("BeginGame"));
        s.world.ui().pointerDown(0, 540, 950);
        s.world.ui().pointerUp(0, 540, 950);
        s.world.runFrame(0.02f);
        EXPECT_EQ(s.clicks, 0);
        EXPECT_EQ(s.presses, 0); // the popup covers the hold control too
    }
}

TEST(Ui, APointerThatGoesDownAgainLetsGoOfItsHoldFirst) {
    Screen s;
    s.world.ui().pointerDown(0, 10, 10);
    s.world.runFrame(0.02f);
    ASSERT_EQ(s.presses, 1);
    // The same pointer clicks the button without a release in between: the hold ends.
    s.world.ui().pointerDown(0, 540, 950);
    s.world.ui().pointerUp(0, 540, 950);
    s.world.runFrame(0.02f);
    EXPECT_EQ(s.releases, 1);
    EXPECT_EQ(s.clicks, 1);
    EXPECT_EQ(s.presses, 1);
}

TEST(Ui, ButtonClicksOnlyWhenReleasedOverItself) {
    Screen s;
    s.world.ui().pointerDown(0, 540, 950);
    s.world.ui().pointerUp(0, 10, 10);
    s.world.runFrame(0.02f);
    EXPECT_EQ(s.clicks, 0);
}

TEST(Ui, HoldControlReleasesWhereverThePointerLifts) {
    Screen s;
    ASSERT_TRUE(s.world.ui().pressHoldControl(engine::UiSystem::keyboardPointer));
    s.world.runFrame(0.02f);
    s.world.ui().releaseHoldControl(engine::UiSystem::keyboardPointer);
    s.world.runFrame(0.02f);
    EXPECT_EQ(s.presses, 1);
    EXPECT_EQ(s.releases, 1);
}

TEST(Ui, SliderClampsWrites) {
    engine::World world;
    auto& e = world.createObject("energy").addUi(engine::UiKind::Slider, {});
    e.minValue = 0;
    e.maxValue = 2;
    for (auto [write, expected] : {std::pair{-1.0f, 0.0f}, {0.5f, 0.5f}, {9.0f, 2.0f}}) {
        e.setValue(write);
        EXPECT_EQ(e.value(), expected);
    }
}

TEST(Ui, AClickIsDroppedWhenItsButtonIsGoneByTheTimeItIsHandled) {
    Screen s;
    auto& other = s.world.createObject("shop", s.canvas);
    auto& shop = other.addUi(engine::UiKind::Button, {440, 900, 200, 100});
    int shopClicks = 0;
    shop.action = "OpenShop";
    shop.onClick = [&] { ++shopClicks; };
    other.setActive(false);
    ASSERT_TRUE(s.world.ui().clickAction("BeginGame"));
    // Before the input phase the start button goes and another takes its place.
    s.button->setActive(false);
    other.setActive(true);
    s.world.runFrame(0.02f);
    EXPECT_EQ(s.clicks, 0);
    EXPECT_EQ(shopClicks, 0);
}

TEST(Ui, AHeldControlRemovedBeforeItsReleaseIsNotReleased) {
    Screen s;
    ASSERT_TRUE(s.world.ui().pressHoldControl(engine::UiSystem::keyboardPointer));
    s.world.runFrame(0.02f);
    ASSERT_EQ(s.presses, 1);
    s.world.destroy(*s.canvas); // the hold control goes with its canvas
    s.world.ui().releaseHoldControl(engine::UiSystem::keyboardPointer);
    s.world.runFrame(0.02f);
    EXPECT_EQ(s.releases, 0);
    EXPECT_TRUE(s.world.ui().drawList().empty());
}

TEST(Ui, AClickQueuedForARemovedButtonLandsNowhere) {
    Screen s;
    ASSERT_TRUE(s.world.ui().clickAction("BeginGame"));
    s.world.destroy(*s.button); // between frames: removed at once
    // A new button in its place, likely at the freed element's address.
    int newClicks = 0;
    auto& again = s.world.createObject("start again", s.canvas)
                      .addUi(engine::UiKind::Button, {440, 900, 200, 100});
    again.action = "BeginGame";
    again.onClick = [&] { ++newClicks; };
    s.world.runFrame(0.02f);
    EXPECT_EQ(s.clicks, 0);
    EXPECT_EQ(newClicks, 0);
}

TEST(Ui, ASecondElementOnAnObjectReplacesTheFirst) {
    Screen s;
    ASSERT_TRUE(s.world.ui().pressHoldControl(engine::UiSystem::keyboardPointer));
    s.world.runFrame(0.02f);
    ASSERT_EQ(s.presses, 1);
    ASSERT_TRUE(s.world.ui().clickAction("BeginGame"));
    // The canvas, the held control and the button each get a new element before the click
    // and the release are handled; the button twice, so the last one may well be made where
    // the first one was.
    auto& canvas = s.canvas->addUi(engine::UiKind::Canvas, {0, 0, 1080, 1920});
    auto& panel = s.hold->addUi(engine::UiKind::Panel, {0, 0, 1080, 1920});
    s.button->addUi(engine::UiKind::Text, {440, 900, 200, 100});
    auto& button = s.button->addUi(engine::UiKind::Button, {440, 900, 200, 100});
    button.action = "BeginGame";
    button.onClick = [&s] { ++s.clicks; };
    s.world.ui().releaseHoldControl(engine::UiSystem::keyboardPointer);
    s.world.runFrame(0.02f);
    EXPECT_EQ(s.releases, 0); // the element that was pressed is gone
    EXPECT_EQ(s.clicks, 0);   // and so is the one the click was aimed at
    EXPECT_EQ(s.world.ui().drawList(), (std::vector<engine::UiElement*>{&canvas, &panel, &button}));
    EXPECT_EQ(s.world.ui().hitTest(10, 10), &panel);
    ASSERT_TRUE(s.world.ui().clickAction("BeginGame"));
    s.world.runFrame(0.02f);
    EXPECT_EQ(s.clicks, 1);
}

TEST(Ui, AModalWindowTakesThePressesOutsideIt) {
    Screen s;
    engine::GameObject& window = s.cover({240, 400, 600, 400});
    window.ui()->modal = true;
    auto& ok =
        s.world.createObject("ok", &window).addUi(engine::UiKind::Button, {200, 250, 200, 100});
    ok.action = "Ok";
    int oks = 0;
    ok.onClick = [&oks] { ++oks; };
    // Beneath it, outside it: the hold control and the start button get nothing.
    EXPECT_EQ(s.world.ui().hitTest(10, 10), nullptr);
    EXPECT_FALSE(s.world.ui().clickAction("BeginGame"));
    EXPECT_FALSE(s.world.ui().pressHoldControl(0));
    // Its own controls work; what is drawn over it still can be pressed.
    EXPECT_TRUE(s.world.ui().clickAction("Ok"));
    s.world.runFrame(0.02f);
    EXPECT_EQ(oks, 1);
    engine::GameObject& over = s.cover({0, 1800, 1080, 120});
    EXPECT_EQ(s.world.ui().hitTest(10, 1850), over.ui());
    window.ui()->modal = false;
    EXPECT_TRUE(s.world.ui().clickAction("BeginGame"));
}

TEST(Ui, OnlyTheOnScreenPartOfAButtonCanBeClicked) {
    Screen s;
    auto& b = s.button->ui()->rect;
    b = {440, -150, 200, 100}; // above the top of the view
    EXPECT_FALSE(s.world.ui().clickAction("BeginGame"));
    EXPECT_EQ(s.world.ui().hitTest(500, -100), nullptr);
    b = {440, -50, 200, 100}; // half in view
    ASSERT_TRUE(s.world.ui().clickAction("BeginGame"));
    s.world.runFrame(0.02f);
    EXPECT_EQ(s.clicks, 1);
}
