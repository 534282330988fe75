/*
 * Builds the two canvases of a run in the given world, the start screen and the in-run screen, and
 * hands back pointers to the parts that change during play. Presses go straight to the player: the
 * start button begins the game, and the hold control reports both press and release. The start
 * canvas is left active and the in-run canvas inactive, so whoever starts a run has to swap them.
 */
#include "game/scene/RunScreens.h"

#include "engine/World.h"
#include "game/run/PlayerController.h"
#include "game/scene/SceneTuning.h"
#include "game/scene/UiBuilder.h"

namespace zelk {

namespace {
using engine::UiElement;
using engine::UiKind;
} // namespace

// The callbacks capture the player by reference, so it must outlive the buttons made here. The
// tuning is only read during the call. The returned pointers own nothing and are good only while
// the world keeps the objects.
RunScreens buildRunScreens(engine::World& world, PlayerController& player,
                           const SceneTuning& tuning) {
    RunScreens s;
    Builder b{world};
    const engine::UiRect full{0, 0, engine::referenceWidth, engine::referenceHeight};

    // The two canvases keep the default tint (the console's screen dump shows it), so they are
    // not the builder's transparent menu canvases.
    engine::GameObject& begin = world.createObject("BeginGameCanvas");
    UiElement& beginCanvas = begin.addUi(UiKind::Canvas, full);
    beginCanvas.raycastTarget = false;
    beginCanvas.sortOrder = 1;
    b.label(begin, "Title", {90, 360, 900, 200}, "ZELK DRIFT", 150, {1.0f, 0.86f, 0.42f, 1});
    b.label(begin, "Hint", {90, 600, 900, 120}, "Hold to stop. Tap on corners and ramps.", 44);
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
    // Zero alpha keeps the control unseen while it still takes presses.
    hold.colour = {1, 1, 1, 0};
    hold.onPress = [&player] { player.PressedMovementButton(); };
    hold.onRelease = [&player] { player.ReleasedMovementButton(); };

    s.scoreText = &b.label(playing, "scoreText", {290, 90, 500, 160}, "0", 120);
    engine::GameObject& coinIcon = world.createObject("CoinIcon", &playing);
    // The balance sits under the pause button, with room for seven digits.
    UiElement& icon = coinIcon.addUi(UiKind::Image, {700, 188, 64, 64});
    icon.colour = {1.0f, 0.82f, 0.2f, 1};
    icon.sprite = "coin";
    icon.raycastTarget = false;
    // Centred on the icon's height: 188 + 64 / 2 and 175 + 90 / 2 are both 220.
    s.coinText = &b.label(playing, "CoinText", {775, 175, 285, 90}, "0", 64);
    s.coinText->align = engine::TextAlign::Left;
    engine::GameObject& sliderObject = world.createObject("EnergySlider", &playing);
    UiElement& slider = sliderObject.addUi(UiKind::Slider, {140, 1680, 800, 48});
    slider.colour = {0.3f, 1.0f, 0.55f, 1};
    slider.raycastTarget = false; // presses on the bar still hold
    slider.minValue = tuning.energyMin;
    slider.maxValue = tuning.energyMax;
    // With the default tuning the range is 0 to 1.5 and the start 1.5, so the bar begins full.
    slider.setValue(tuning.energyStart);
    s.energySlider = &slider;
    s.hold = &hold;
    s.levelBanner =
        &b.readout(playing, "LevelBanner", {0, 420, 1080, 150}, "LEVEL 1", 120, style::gold);
    // Switched off separately from its canvas, so that activating the canvas for a run does not
    // show the banner too.
    s.levelBanner->gameObject().setActive(false);
    // Starts at 580, below the level banner's end at 420 + 150 = 570, so both can show at once.
    s.newBestFlash =
        &b.readout(playing, "NewBestFlash", {0, 580, 1080, 120}, "NEW BEST", 96, style::gold);
    s.newBestFlash->gameObject().setActive(false);
    s.coinRise = &b.readout(playing, "CoinRise", {800, 270, 220, 80}, "+1", 60, style::gold);
    s.coinRise->gameObject().setActive(false);
    playing.setActive(false);

    s.beginGameCanvas = &begin;
    s.playingCanvas = &playing;
    return s;
}

} // namespace zelk
