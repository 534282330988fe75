#include "game/scene/RunScreens.h"

#include "engine/World.h"
#include "game/run/PlayerController.h"
#include "game/scene/SceneTuning.h"

namespace zelk {

namespace {
using engine::UiElement;
using engine::UiKind;

UiElement& label(engine::World& world, engine::GameObject& parent, const char* name,
                 engine::UiRect rect, const char* text, float size, engine::TextAlign align) {
    engine::GameObject& o = world.createObject(name, &parent);
    UiElement& e = o.addUi(UiKind::Text, rect);
    e.text = text;
    e.fontSize = size;
    e.align = align;
    e.textColour = {1, 1, 1, 1};
    return e;
}
} // namespace

RunScreens buildRunScreens(engine::World& world, PlayerController& player,
                           const SceneTuning& tuning) {
    RunScreens s;
    const engine::UiRect full{0, 0, engine::referenceWidth, engine::referenceHeight};

    engine::GameObject& begin = world.createObject("BeginGameCanvas");
    UiElement& beginCanvas = begin.addUi(UiKind::Canvas, full);
    beginCanvas.raycastTarget = false;
    beginCanvas.sortOrder = 1;
    label(world, begin, "Title", {90, 360, 900, 200}, "ZELK DRIFT", 150, engine::TextAlign::Centre)
        .textColour = {1.0f, 0.86f, 0.42f, 1};
    label(world, begin, "Hint", {90, 600, 900, 120}, "Hold to stop. Tap on corners and ramps.", 44,
          engine::TextAlign::Centre);
    engine::GameObject& startObject = world.createObject("StartButton", &begin);
    UiElement& start = startObject.addUi(UiKind::Button, {290, 1220, 500, 170});
    start.text = "PLAY";
    start.fontSize = 90;
    start.colour = {0.36f, 0.74f, 0.78f, 1};
    start.action = "BeginGame";
    start.onClick = [&player] { player.BeginGame(); };

    engine::GameObject& playing = world.createObject("PlayingCanvas");
    UiElement& playingCanvas = playing.addUi(UiKind::Canvas, full);
    playingCanvas.raycastTarget = false;
    // The hold control covers the whole screen beneath the readouts.
    engine::GameObject& holdObject = world.createObject("HoldControl", &playing);
    UiElement& hold = holdObject.addUi(UiKind::HoldControl, full);
    hold.colour = {1, 1, 1, 0};
    hold.onPress = [&player] { player.PressedMovementButton(); };
    hold.onRelease = [&player] { player.ReleasedMovementButton(); };

    s.scoreText = &label(world, playing, "scoreText", {290, 90, 500, 160}, "0", 120,
                         engine::TextAlign::Centre);
    engine::GameObject& coinIcon = world.createObject("CoinIcon", &playing);
    UiElement& icon = coinIcon.addUi(UiKind::Image, {760, 110, 64, 64});
    icon.colour = {1.0f, 0.82f, 0.2f, 1};
    icon.sprite = "coin";
    icon.raycastTarget = false;
    s.coinText =
        &label(world, playing, "CoinText", {830, 95, 220, 90}, "0", 64, engine::TextAlign::Left);
    engine::GameObject& sliderObject = world.createObject("EnergySlider", &playing);
    UiElement& slider = sliderObject.addUi(UiKind::Slider, {140, 1680, 800, 48});
    slider.colour = {0.3f, 1.0f, 0.55f, 1};
    slider.raycastTarget = false; // presses on the bar still hold
    slider.minValue = tuning.energyMin;
    slider.maxValue = tuning.energyMax;
    slider.setValue(tuning.energyStart);
    s.energySlider = &slider;
    playing.setActive(false);

    s.beginGameCanvas = &begin;
    s.playingCanvas = &playing;
    return s;
}

} // namespace zelk
