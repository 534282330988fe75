/*
 * Builds the screens around a run: tutorial, start-screen buttons and readouts, the reading over
 * the run, the pause and game-over window and the shop. addMenuScreens creates LevelManager first,
 * because the buttons capture it by reference. The builders then return small structs of pointers,
 * which are gathered into one connect call, so LevelManager must not act before that call. What
 * the player and the run's feedback need goes back to the scene as PlayerMenuLinks. Without the
 * outside services or a player nothing is built and the links come back empty.
 */
#include "game/scene/MenuScreens.h"

#include "config/Settings.h"
#include "engine/World.h"
#include "game/camera/FPSCountah.h"
#include "game/camera/PinchZoom.h"
#include "game/daily/DailyRunBoard.h"
#include "game/menus/LevelManager.h"
#include "game/menus/SkinAffordability.h"
#include "game/menus/SkinTable.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"
#include "game/scene/GameContext.h"
#include "game/scene/MenuStyle.h"
#include "game/scene/Palette.h"
#include "game/scene/SceneObjects.h"
#include "game/scene/UiBuilder.h"
#include "game/services/GPGSIds.h"
#include "game/services/GooglePlayManager.h"
#include "game/services/NotificationManager.h"

#include <array>
#include <iterator>
#include <string>

namespace zelk {

namespace {

using engine::GameObject;
using engine::UiElement;
using engine::UiKind;

// The menu window slides down into place; "SPEEDO" plays it forwards or back. Shorter than the
// half second after which an opening stops the controller, so the window is always all the way
// in by then (a frame's rounding or an opening in mid-frame never leaves it short).
const engine::AnimationClip menuWindowClip{
    0.4f, false, engine::easeBetween, {0, -1500, 0}, {0, 0, 0}};

// One row of the tutorial: a picture of the platform (or the press) and what to do there.
struct TutorialRow {
    // The mark is drawn over the platform's picture, so the same picture serves for different
    // lessons.
    const char* mark;      // the mark's picture; empty: the platform alone
    engine::Colour colour; // the platform's colour
    engine::Colour markColour;
    const char* title;
    const char* line;
};

// The texts, pictures and button are children of the full-screen cover, so they come and go with
// the canvas. The canvas is returned as built, without being hidden here; LevelManager receives it
// as tutCanvas.
GameObject& buildTutorial(Builder& b, LevelManager& lm, const Palette& palette) {
    GameObject& tut = b.canvas("TutorialCanvas", style::tutorialSortOrder);
    UiElement& cover = b.element(tut, "TutorialCover", UiKind::Panel,
                                 {0, 0, engine::referenceWidth, engine::referenceHeight},
                                 style::coverDark, "panel_tutorial");
    GameObject& panel = cover.gameObject();
    b.label(panel, "TutorialTitle", {0, 150, 1080, 120}, "HOW TO PLAY", style::titleSize);
    b.label(panel, "TutorialLine", {60, 270, 960, 80},
            "Your cube slides on its own. One touch:", style::bodySize, style::textDim);
    const engine::Colour markDark{0.1f, 0.11f, 0.2f, 1}, danger{1.0f, 0.3f, 0.25f, 1};
    // Platform colours are read from the palette's own materials, so the pictures keep matching
    // the track when the palette changes. The last row uses the spike platform's sinking material,
    // not its normal one.
    const TutorialRow rows[] = {
        {"mark_hold",
         palette.basic.normal->colour,
         {1, 1, 1, 1},
         "HOLD to stop",
         "anywhere on the track"},
        {"mark_turn", palette.turnRight.normal->colour, markDark, "PRESS at a corner",
         "to turn where the arrow points"},
        {"mark_ramp", palette.jumpUp.normal->colour, markDark, "PRESS at a ramp",
         "to jump up or down a level"},
        {"mark_spikes", palette.spike.normal->colour, danger, "SPIKES",
         "hurt when raised: hold till they sink"},
        {"mark_sink",
         palette.spike.sinking->colour,
         {1, 1, 1, 1},
         "SINKING PLATFORMS",
         "every platform sinks: keep moving"},
    };
    // Rows step by 200: the five start at 380, 580, 780, 980 and 1180, leaving y at 1380. The
    // closing lines then stand at 1390 and 1460 and end at 1530, clear of the button at 1600. A
    // sixth row would push them to 1590 and 1660, onto the button.
    float y = 380;
    for (const TutorialRow& row : rows) {
        b.platformPicture(panel, "TutorialPicture", {70, y, 220, 180}, row.colour, row.mark,
                          row.markColour);
        // The label call has no argument for alignment, so it is set on the element it returns.
        b.label(panel, "TutorialLine", {320, y + 20, 720, 80}, row.title, style::buttonSize,
                style::gold)
            .align = engine::TextAlign::Left;
        b.label(panel, "TutorialLine", {320, y + 95, 720, 70}, row.line, style::smallSize + 4)
            .align = engine::TextAlign::Left;
        y += 200;
    }
    b.label(panel, "TutorialLine", {60, y + 10, 960, 70},
            "Every press and hold spends energy; it refills as you slide.", style::smallSize,
            style::textDim);
    b.label(panel, "TutorialLine", {60, y + 80, 960, 70},
            "Hold on a charging platform (the bolt) to refill faster.", style::smallSize,
            style::textDim);
    // The handler holds `lm` by reference, as do the other menu buttons, so LevelManager has to
    // live as long as the buttons do.
    b.button(
        panel, "TutorialClose", {340, 1600, 400, 150}, "CloseTut", [&lm] { lm.CloseTut(); },
        "button_ok", "GOT IT");
    return tut;
}

// The parts of the start screen that LevelManager changes later. They stay null when the scene has
// no start canvas, and go into its connect that way.
struct StartScreenParts {
    GameObject* soundOn = nullptr;
    GameObject* soundOff = nullptr;
    GameObject* notifOn = nullptr;
    GameObject* notifOff = nullptr;
    UiElement* fpsText = nullptr;
    UiElement* leaderboard = nullptr;
    UiElement* achievements = nullptr;
};

StartScreenParts buildStartScreen(Builder& b, LevelManager& lm, GameObject& start) {
    StartScreenParts parts;
    // Settings row.
    UiElement& sound = b.button(
        start, "SoundButton", {90, 1590, 170, 170}, "SoundToggle", [&lm] { lm.SoundToggle(); },
        "button_round");
    // The on and off pictures share one rectangle and both are built visible. Which of them shows
    // is left to LevelManager, which receives the pair; the notification button below works the
    // same way.
    parts.soundOn = &b.decal(sound.gameObject(), "SoundOnImg", {25, 25, 120, 120}, "icon_sound_on")
                         .gameObject();
    parts.soundOff =
        &b.decal(sound.gameObject(), "SoundOffImg", {25, 25, 120, 120}, "icon_sound_off")
             .gameObject();
    UiElement& notif = b.button(
        start, "NotifButton", {290, 1590, 170, 170}, "NotifToggle", [&lm] { lm.NotifToggle(); },
        "button_round");
    parts.notifOn =
        &b.decal(notif.gameObject(), "NotifOnImg", {25, 25, 120, 120}, "icon_bell").gameObject();
    parts.notifOff =
        &b.decal(notif.gameObject(), "NotifOffImg", {25, 25, 120, 120}, "icon_slash").gameObject();
    UiElement& fps = b.button(
        start, "FpsButton", {490, 1590, 170, 170}, "FPSToggle", [&lm] { lm.FPSToggle(); },
        "button_round");
    // The caption is a label of its own, not the button's text, so that LevelManager can rewrite
    // it when the frame rate is switched. "60FPS" is just the text it starts with.
    parts.fpsText =
        &b.label(fps.gameObject(), "FpsText", {0, 0, 170, 170}, "60FPS", style::smallSize);
    // The settings row has five buttons 170 wide at steps of 200, from 90 to 890, so the last ends
    // at 1060. The row above starts at 1410 and ends at 1580, 10 short of this one.
    b.button(
        start, "ShareButton", {690, 1590, 170, 170}, "ShareText", [&lm] { lm.ShareText(); },
        "icon_share");
    b.button(
        start, "RateButton", {890, 1590, 170, 170}, "RateUs", [&lm] { lm.RateUs(); }, "icon_star");
    // Game services and the shop.
    parts.leaderboard = &b.button(start, "LeaderBoardButt", {90, 1410, 170, 170}, "ShowLeaderBoard",
                                  nullptr, "icon_leaderboard");
    // Like the leaderboard button, this one is made without a handler; both elements are passed to
    // LevelManager in connect.
    parts.achievements = &b.button(start, "AchievementButt", {290, 1410, 170, 170},
                                   "OnAchievementClick", nullptr, "icon_achievements");
    // As wide as two buttons and the gap between them, 170 + 30 + 170 = 370, so it fills the third
    // and fourth columns.
    b.button(
        start, "ShopButton", {490, 1410, 370, 170}, "OpenTotalThemeMastah",
        [&lm] { lm.OpenTotalThemeMastah(); }, "button_shop", "SKINS");
    return parts;
}

// Both pointers go to the player: the button itself and the label with the amount. They stay null
// without a start canvas.
struct RewardButton {
    GameObject* button = nullptr;
    UiElement* amount = nullptr;
};

// Readouts that the run's feedback writes, not LevelManager; they reach it through
// PlayerMenuLinks.
struct StartReadouts {
    UiElement* best = nullptr;
    UiElement* coins = nullptr;
    UiElement* rewardRise = nullptr;
};

// The best score and the coin balance, under the title; the payout rises over the reward button.
StartReadouts buildStartReadouts(Builder& b, GameObject& start) {
    StartReadouts r;
    // Right-aligned to end at 580, while the coin icon starts at 630 and the balance runs
    // left-aligned from 710. Longer numbers thus grow outwards from the middle and do not push
    // into each other.
    r.best = &b.readout(start, "StartBestText", {140, 850, 440, 90}, "BEST 0", style::buttonSize,
                        style::gold);
    r.best->align = engine::TextAlign::Right;
    UiElement& icon = b.decal(start, "StartCoinIcon", {630, 860, 70, 70}, "icon_coin");
    icon.gameObject().presentationOnly = true;
    r.coins = &b.readout(start, "StartCoinsText", {710, 850, 300, 90}, "0", style::buttonSize);
    r.coins->align = engine::TextAlign::Left;
    // It has the reward button's left edge and width, and its lower edge, 960 + 80 = 1040, is
    // where that button begins. It starts empty and hidden until there is a payout to show.
    r.rewardRise = &b.readout(start, "RewardRiseText", {290, 960, 500, 80}, "", style::buttonSize,
                              style::gold);
    r.rewardRise->gameObject().setActive(false);
    return r;
}

RewardButton buildRewardButton(Builder& b, PlayerController& player, GameObject& start) {
    UiElement& reward = b.button(
        start, "RewardingAdsButton", {290, 1040, 500, 150}, "ShowRewardingAd",
        [&player] { player.ShowRewardingAd(); }, "button_reward", {}, style::rewardFace);
    b.decal(reward.gameObject(), "RewardIcon", {20, 25, 100, 100}, "icon_video");
    b.decal(reward.gameObject(), "RewardCoin", {360, 35, 80, 80}, "icon_coin");
    // The label lies between the two pictures, from 120 to 360, with the coin starting at 360.
    // "200" is the starting text; the player gets this label as rewardingAmtText.
    UiElement& amount = b.label(reward.gameObject(), "RewardingAmtText", {120, 0, 240, 150}, "200",
                                style::buttonSize);
    return {&reward.gameObject(), &amount};
}

// The daily run's button, its ghost switch with the chooser of whose ghost (at the top, clear
// of the house ad's banner at the bottom), the note on a board ghost under them and the line
// naming the day, on every start screen (whether the launch offers a daily run or not, so that
// the scene is the same).
void buildDailyRunButtons(Builder& b, engine::World& world, const GameContext& context,
                          PlayerController& player, GameObject& start) {
    // The board is a behaviour on an object of its own, not on the start canvas. The three
    // handlers below hold it by reference, and the elements it updates are filled in as they are
    // made.
    auto& board = world.createObject("DailyRunBoard").addBehaviour<DailyRunBoard>();
    // May be null when the launch offers no daily run, as may boardGhosts below. The buttons are
    // built regardless, so the board has to check both before using them.
    board.daily = context.daily;
    board.plainStore = context.plainStore;
    board.clock = context.clock;
    board.player = &player;
    board.boardGhosts = context.boardGhosts;
    board.dailyLine =
        &b.label(start, "DailyRunLine", {0, 730, 1080, 80}, "", style::bodySize, style::textLight);
    board.dailyCaption = &b.button(
        start, "DailyRunButton", {60, 75, 400, 95}, "ToggleDailyRun",
        [&board] { board.ToggleDailyRun(); }, "button_shop", "DAILY RUN");
    board.ghostCaption = &b.button(
        start, "GhostButton", {475, 75, 265, 95}, "GhostToggle", [&board] { board.GhostToggle(); },
        "button_round", "GHOST ON");
    // The row ends at 755 + 165 = 920, 20 short of the pause button at 940, which overlaps it in
    // height. The three buttons stand 15 apart: 60 to 460, 475 to 740, 755 to 920.
    board.choiceCaption = &b.button(
        start, "GhostChoiceButton", {755, 75, 165, 95}, "GhostChoose",
        [&board] { board.GhostChoose(); }, "button_round", "MINE");
    // Left, short of the page's own buttons that sit under the pause button.
    board.ghostNote = &b.readout(start, "GhostNoteText", {60, 180, 700, 60}, "", style::smallSize,
                                 style::textDim);
    board.ghostNote->align = engine::TextAlign::Left;
    // The captions are set smaller once the buttons exist, as the button call takes no font size.
    board.dailyCaption->fontSize = style::smallSize;
    board.ghostCaption->fontSize = style::smallSize;
    board.choiceCaption->fontSize = style::smallSize;
}

// The reading's parts for LevelManager. For the two bonuses it gets the badge object, to show or
// hide, and the label inside it, to write the figure.
struct HudParts {
    GameObject* pauseButton = nullptr;
    GameObject* coinBonus = nullptr;
    UiElement* coinBonusText = nullptr;
    GameObject* chargeBonus = nullptr;
    UiElement* chargeBonusText = nullptr;
};

// Always over the run: the pause button (on the in-run screen where there is one), the bonus
// labels, the frame-rate reading.
HudParts buildHud(Builder& b, LevelManager& lm) {
    HudParts parts;
    GameObject& hud = b.canvas("MenuHudCanvas", style::hudSortOrder);
    // Shown on the start screen as in a run (start-up shows it, a game over hides it).
    parts.pauseButton = &b.button(
                              hud, "PauseButton", {940, 40, 110, 110}, "OpenMenuMastah",
                              [&lm] { lm.OpenMenuMastah(); }, "icon_pause")
                             .gameObject();
    // The badge is an image with its icon and text as children, so hiding the badge hides all
    // three. The charge badge follows at 270, 10 below this one's end at 260.
    GameObject& coinBonus = b.element(hud, "AdditionalCoinEffectTextGO", UiKind::Image,
                                      {40, 190, 220, 70}, style::bonusFace, "badge")
                                .gameObject();
    b.decal(coinBonus, "AdditionalCoinIcon", {10, 8, 54, 54}, "icon_coin", style::gold);
    // A badge lies over the track, where any touch is a press or a hold; as a raycast target it
    // would swallow touches that begin on it.
    coinBonus.ui()->raycastTarget = false;
    parts.coinBonusText =
        &b.label(coinBonus, "additionalCoinEffectText", {70, 0, 150, 70}, "+5%", style::smallSize);
    parts.coinBonus = &coinBonus;
    GameObject& chargeBonus = b.element(hud, "AdditionalChargingTextGO", UiKind::Image,
                                        {40, 270, 220, 70}, style::bonusFace, "badge")
                                  .gameObject();
    b.decal(chargeBonus, "AdditionalChargingIcon", {10, 8, 54, 54}, "icon_bolt",
            {0.3f, 1.0f, 0.55f, 1});
    chargeBonus.ui()->raycastTarget = false;
    parts.chargeBonusText =
        &b.label(chargeBonus, "additionalChargingText", {70, 0, 150, 70}, "+5%", style::smallSize);
    parts.chargeBonus = &chargeBonus;
    UiElement& fpsLabel = b.label(hud, "FPSLabel", {20, 20, 300, 60}, "", style::smallSize);
    fpsLabel.align = engine::TextAlign::Left;
    // The counter sits on the label's own object and writes to that label, so it needs no entry in
    // LevelManager's connect.
    fpsLabel.gameObject().addBehaviour<FPSCountah>().fpsBoi = &fpsLabel;
    return parts;
}

// The window, its animator and the two buttons LevelManager tells apart: RESUME for a pause and
// RESTART, which the game-over labels also refer to.
struct MenuWindowParts {
    GameObject* window = nullptr;
    engine::Animator* animator = nullptr;
    GameObject* resume = nullptr;
    GameObject* repeat = nullptr;
};

// The pause and game-over window. Its RESTART button lies exactly where the start screen's
// PLAY button is, so that two presses on one spot start a new run.
MenuWindowParts buildMenuWindow(Builder& b, LevelManager& lm, GameObject& menuCanvas) {
    UiElement& window = b.element(menuCanvas, "MenuMastah", UiKind::Panel, {140, 300, 800, 1140},
                                  style::windowFace, "panel_menu");
    GameObject& w = window.gameObject();
    engine::Animator& anim = w.addAnimator();
    // The animator gets a pointer to the clip, which is why the clip is a constant at namespace
    // scope and not a local here.
    anim.setClip(&menuWindowClip);
    anim.setSpeedParameter("SPEEDO");
    anim.setUnscaledTime(true); // the game is all but stopped while it opens
    anim.setFloat("SPEEDO", 1);
    // Off until the window is opened, so the slide does not run while the window is hidden.
    // LevelManager receives the animator to switch it on.
    anim.setEnabled(false);
    b.label(w, "MenuTitle", {0, 40, 800, 120}, "ZELK DRIFT", style::titleSize);
    MenuWindowParts parts{.window = &w, .animator = &anim};
    parts.resume = &b.button(
                         w, "ResumeGO", {150, 720, 500, 170}, "CloseMenuMastah",
                         [&lm] { lm.CloseMenuMastah(); }, "button_play", "RESUME")
                        .gameObject();
    // Children are placed from the window's corner at (140, 300), so RESTART stands at (290, 1220)
    // on the screen. Moving the window or this button alone breaks its match with PLAY.
    parts.repeat = &b.button(
                         w, "RepeatGO", {150, 920, 500, 170}, "RestartGame",
                         [&lm] { lm.RestartGame(); }, "button_restart", "RESTART")
                        .gameObject();
    w.setActive(false);
    return parts;
}

// The run's figures on the game-over window, filled in at a game over.
GameOverLabels buildGameOverLabels(Builder& b, GameObject& window) {
    GameOverLabels labels;
    GameObject& group = b.world.createObject("GameOverStats", &window);
    // The figures hang under one group, so a single switch shows or hides them together.
    group.presentationOnly = true;
    labels.group = &group;
    // The texts run down the window from 170 to 740 and stay above RESTART, which starts at 920.
    // They are empty at first, except "NEW BEST", whose wording is fixed.
    labels.cause =
        &b.readout(group, "DeathCauseText", {0, 170, 800, 80}, "", style::bodySize, style::warning);
    labels.score = &b.readout(group, "RunScoreText", {0, 270, 800, 120}, "", style::titleSize);
    labels.newBest = &b.readout(group, "NewBestText", {0, 390, 800, 80}, "NEW BEST",
                                style::buttonSize, style::gold);
    labels.best =
        &b.readout(group, "BestScoreText", {0, 480, 800, 80}, "", style::bodySize, style::textDim);
    labels.coins =
        &b.readout(group, "RunCoinsText", {0, 580, 800, 80}, "", style::bodySize, style::gold);
    labels.nextSkin =
        &b.readout(group, "NextSkinText", {40, 670, 720, 70}, "", style::smallSize, style::textDim);
    group.setActive(false);
    // A child of the window and not of the group, because it takes the same space as the figures
    // (400 to 520) and must be shown while they are hidden.
    labels.paused = &b.readout(window, "PausedText", {0, 400, 800, 120}, "PAUSED", style::titleSize,
                               style::textDim);
    labels.paused->gameObject().setActive(false);
    return labels;
}

// One row of the skin list per skin: its name, its bonus, and the buttons that equip and (for
// skins 2 to 5; skin 1 is always owned) unlock it.
struct SkinRow {
    // The row's position is its skin's index, used as well for palette.skins and skinTable, so the
    // three have to keep the same order.
    const char* name;
    const char* bonus;
    std::string_view equipAction;
    // A pointer to member, so one loop can build every row though each skin has its own method. A
    // null `unlock` marks a skin that needs no buying.
    void (LevelManager::*equip)();
    std::string_view unlockAction;
    void (LevelManager::*unlock)();
};

constexpr SkinRow skinRows[] = {
    {"Classic", "", "EQBasicZelk1", &LevelManager::EQBasicZelk1, "", nullptr},
    {"Gold Rush", "+5% coins", "EQBasicZelk2", &LevelManager::EQBasicZelk2, "UnlockBasicZelk2",
     &LevelManager::UnlockBasicZelk2},
    {"Treasure", "+10% coins", "EQBasicZelk3", &LevelManager::EQBasicZelk3, "UnlockBasicZelk3",
     &LevelManager::UnlockBasicZelk3},
    {"Spark", "+5% charge", "EQBasicZelk4", &LevelManager::EQBasicZelk4, "UnlockBasicZelk4",
     &LevelManager::UnlockBasicZelk4},
    {"Storm", "+10% charge", "EQBasicZelk5", &LevelManager::EQBasicZelk5, "UnlockBasicZelk5",
     &LevelManager::UnlockBasicZelk5},
};
// The arrays in ShopParts and the loop over prices have their sizes written out as 5 and 4, so a
// new skin has to change them too; this stops the build until someone looks.
static_assert(std::size(skinRows) == 5);

// The arrays of five are indexed by skin. The arrays of four leave out the first skin, so skin i
// is at i - 1: "Gold Rush", row 1, has its price tag at 0.
struct ShopParts {
    GameObject* shop = nullptr;
    UiElement* coinCount = nullptr;
    UiElement* skinsTab = nullptr;
    UiElement* themesTab = nullptr;
    GameObject* skinList = nullptr;
    GameObject* themeList = nullptr;
    GameObject* notEnoughCoins = nullptr;
    std::array<GameObject*, 4> priceTags{};
    std::array<GameObject*, 4> equipButtons{};
    std::array<GameObject*, 4> unlockButtons{};
    std::array<GameObject*, 5> equippedSigns{};
    std::array<UiElement*, 5> equipLabels{};
    std::array<UiElement*, 4> priceTexts{};
    std::array<UiElement*, 4> buyButtons{};
};

void buildSkinRow(Builder& b, LevelManager& lm, GameObject& list, std::size_t i,
                  const engine::Material& skin, ShopParts& parts) {
    const SkinRow& entry = skinRows[i];
    // Rows are 210 high at steps of 240: 30, 270, 510, 750 and 990. The last ends at 1200, inside
    // the list's height of 1250.
    const float y = 30 + 240 * static_cast<float>(i);
    GameObject& row = b.element(list, "SkinRow" + std::to_string(i + 1), UiKind::Panel,
                                {20, y, 860, 210}, style::rowFace, "panel_row")
                          .gameObject();
    // The skin as the cube it puts on, in its colour.
    b.cubePicture(row, "SkinCube", {30, 35, 140, 140}, skin.colour);
    b.label(row, "SkinName", {190, 20, 330, 90}, entry.name, style::buttonSize).align =
        engine::TextAlign::Left;
    b.label(row, "SkinBonus", {190, 110, 330, 80}, entry.bonus, style::smallSize).align =
        engine::TextAlign::Left;
    parts.equippedSigns[i] = &b.decal(row, "EQSign", {540, 60, 90, 90}, "icon_check").gameObject();
    // The method pointer is copied into the handler and called on `lm`, so the handler keeps no
    // reference to the table's row.
    UiElement& equip = b.button(
        row, "EQButt", {640, 45, 200, 120}, entry.equipAction,
        [&lm, f = entry.equip] { (lm.*f)(); }, "button_small");
    parts.equipLabels[i] =
        &b.label(equip.gameObject(), "EQButtText", {0, 0, 200, 120}, "EQUIP", style::smallSize);
    // This return also guards the indexing below: for the first skin i - 1 would wrap round to a
    // huge unsigned value and write outside the arrays of four.
    if (!entry.unlock) {
        return; // an owned skin's equip button is always there
    }
    parts.equipButtons[i - 1] = &equip.gameObject();
    // The tag's image is fully transparent and serves to group the coin and the price under one
    // object. It stands where the equipped sign is, so the two are not meant to show together.
    GameObject& tag =
        b.element(row, "CoinAmtGO", UiKind::Image, {540, 20, 100, 170}, {1, 1, 1, 0}, "price_tag")
            .gameObject();
    tag.ui()->raycastTarget = false;
    b.decal(tag, "PriceCoin", {20, 10, 60, 60}, "icon_coin");
    parts.priceTexts[i - 1] = &b.label(tag, "PriceText", {0, 80, 100, 80},
                                       std::to_string(skinTable[i].price), style::smallSize);
    parts.priceTags[i - 1] = &tag;
    // Has the same rectangle as the equip button. Both are built visible, and LevelManager gets
    // both so that a skin shows one or the other.
    UiElement& buy = b.button(
        row, "UnlockButt", {640, 45, 200, 120}, entry.unlockAction,
        [&lm, f = entry.unlock] { (lm.*f)(); }, "button_buy", "BUY", style::buyFace);
    parts.buyButtons[i - 1] = &buy;
    parts.unlockButtons[i - 1] = &buy.gameObject();
}

// The popup covers the whole reference screen, so that touches reach its OK button and not the
// shop behind it. It is a child of the shop and goes when the shop is closed.
GameObject& buildNotEnoughCoins(Builder& b, LevelManager& lm, GameObject& shop) {
    GameObject& popup = b.element(shop, "notEnoughCoinsYo", UiKind::Panel,
                                  {0, 0, engine::referenceWidth, engine::referenceHeight},
                                  style::coverDim, "panel_popup")
                            .gameObject();
    GameObject& box = b.element(popup, "NotEnoughBox", UiKind::Panel, {190, 760, 700, 400},
                                style::windowFace, "panel_menu")
                          .gameObject();
    b.label(box, "NotEnoughText", {0, 60, 700, 120}, "Not enough coins!", style::buttonSize);
    b.button(
        box, "NotEnoughOk", {200, 230, 300, 120}, "CloseNotEnoughCoinsYo",
        [&lm] { lm.CloseNotEnoughCoinsYo(); }, "button_ok", "OK");
    popup.setActive(false);
    return popup;
}

ShopParts buildShop(Builder& b, LevelManager& lm, PlayerController& player, GameObject& menuCanvas,
                    const Palette& palette) {
    ShopParts parts;
    UiElement& shop = b.element(menuCanvas, "TotalThemesMastah", UiKind::Panel,
                                {0, 0, engine::referenceWidth, engine::referenceHeight},
                                style::coverDark, "panel_shop");
    GameObject& s = shop.gameObject();
    b.label(s, "ShopTitle", {0, 80, 1080, 120}, "SHOP", style::titleSize);
    b.decal(s, "ShopCoinIcon", {380, 230, 70, 70}, "icon_coin");
    parts.coinCount =
        &b.label(s, "themesCoinCountText", {460, 220, 300, 90}, "0", style::buttonSize);
    b.button(
        s, "ShopClose", {900, 80, 120, 120}, "CloseTotalThemeMastah",
        [&lm] { lm.CloseTotalThemeMastah(); }, "button_close", "X");
    // The tab colours are read from LevelManager while building, so they must be set on it before
    // buildShop is called. Skins starts as the selected tab, in step with the lists below, where
    // the themes are hidden.
    parts.skinsTab = &b.button(
        s, "ZelkTab", {90, 340, 450, 130}, "zelkTab", [&lm] { lm.zelkTab(); }, "tab", "SKINS",
        lm.selectedTabColr);
    parts.themesTab = &b.button(
        s, "ThemesTab", {540, 340, 450, 130}, "themeTab", [&lm] { lm.themeTab(); }, "tab", "THEMES",
        lm.unSelectedTabColr);

    GameObject& skins = b.element(s, "ZelkMastah", UiKind::Panel, {90, 500, 900, 1250},
                                  style::panelFace, "panel_list")
                            .gameObject();
    // The row index also picks the material, so the cube in a row shows the colour that skin
    // really has.
    for (std::size_t i = 0; i < std::size(skinRows); ++i) {
        buildSkinRow(b, lm, skins, i, *palette.skins[i], parts);
    }
    parts.skinList = &skins;

    GameObject& themes = b.element(s, "ThemeMastah", UiKind::Panel, {90, 500, 900, 1250},
                                   style::panelFace, "panel_list")
                             .gameObject();
    b.label(themes, "ThemesSoon", {0, 500, 900, 120}, "New themes are on their way!",
            style::bodySize);
    themes.setActive(false);
    parts.themeList = &themes;

    parts.notEnoughCoins = &buildNotEnoughCoins(b, lm, s);
    // Sits on the shop's own object and works on the price labels and BUY buttons collected by the
    // loop above, so it can be filled in only after the rows exist.
    auto& affordability = s.addBehaviour<SkinAffordability>();
    affordability.player = &player;
    affordability.priceTexts = parts.priceTexts;
    affordability.buyButtons = parts.buyButtons;
    for (std::size_t i = 0; i < 4; ++i) {
        // Prices skip the first skin as the two arrays do: prices[0] is skinTable[1], the price in
        // the second row. Label, button and price at one index belong to the same skin.
        affordability.prices[i] = skinTable[i + 1].price;
    }
    affordability.buyFace = style::buyFace;
    affordability.warningColour = style::warning;
    // Hidden after the contents are built, so the lists and tabs keep their own states and appear
    // correctly when the shop is opened.
    s.setActive(false);
    parts.shop = &s;
    return parts;
}

// Lists what the menu screens cannot do without; the code after it dereferences settings
// unchecked. The save groups, save status, daily run, board ghosts and haptics are left out
// because the context allows them to be null.
bool hasServices(const GameContext& c) {
    return c.plainStore && c.encryptedStore && c.settings && c.gameServices && c.ads &&
           c.notifications && c.share && c.links && c.clock;
}

// The two launch-long managers: a copy that arrives with a reload removes itself.
void addLaunchManagers(engine::World& world, const GameContext& context) {
    GameObject& gpObject = world.createObject("GooglePlayManager");
    // The tag is what lets the manager be found without a pointer, which matters as the copy made
    // here may not be the one that stays.
    gpObject.setTag(tags::theGP);
    auto& gp = gpObject.addBehaviour<GooglePlayManager>();
    gp.client = context.gameServices;
    gp.plainStore = context.plainStore;
    gp.encryptedStore = context.encryptedStore;
    // Dereferences the settings without a check; hasServices has made sure of them before this is
    // called.
    gp.ids = gpgsIdsFrom(context.settings->gameServices);

    auto& nm = world.createObject("NotificationManager").addBehaviour<NotificationManager>();
    nm.notifications = context.notifications;
    nm.plainStore = context.plainStore;
    nm.clock = context.clock;
}

} // namespace

PlayerMenuLinks addMenuScreens(engine::World& world, GameContext& context,
                               const SceneObjects& objects, const Palette& palette) {
    // The screens around a run need the outside services; a context without them (the run's
    // own tests) gets the run alone.
    if (!hasServices(context) || !objects.player) {
        // Empty links, not an error: the caller passes them on as they are, and the run goes
        // without a level manager and an ads button.
        return {};
    }
    PlayerController& player = *objects.player;
    Builder b{world};
    addLaunchManagers(world, context);

    auto& lm = world.createObject("LevelManager").addBehaviour<LevelManager>(*context.settings);
    // Set before buildShop, which reads both colours for its tabs; later, the tabs would be built
    // with whatever LevelManager started with.
    lm.selectedTabColr = style::tabSelected;
    lm.unSelectedTabColr = style::tabUnselected;
    // theGPManager is left to start-up: after a reload the manager made above is the copy that
    // removes itself.

    GameObject& tutorial = buildTutorial(b, lm, palette);
    // Declared with null parts ahead of the check, so the connect call and the returned links can
    // use them whether or not there is a start canvas.
    StartScreenParts start;
    RewardButton reward;
    StartReadouts readouts;
    if (objects.beginGameCanvas) {
        start = buildStartScreen(b, lm, *objects.beginGameCanvas);
        reward = buildRewardButton(b, player, *objects.beginGameCanvas);
        buildDailyRunButtons(b, world, context, player, *objects.beginGameCanvas);
        readouts = buildStartReadouts(b, *objects.beginGameCanvas);
    }
    const HudParts hud = buildHud(b, lm);
    // The menu window and the shop cover the run and the start screen.
    GameObject& menuCanvas = b.canvas("MenuCanvas", style::menuSortOrder);
    // Shop and window share one canvas, and each hides itself when built, so the canvas can stay
    // active with nothing showing.
    const ShopParts shop = buildShop(b, lm, player, menuCanvas, palette);
    const MenuWindowParts menu = buildMenuWindow(b, lm, menuCanvas);
    GameOverLabels gameOver = buildGameOverLabels(b, *menu.window);
    // The labels are built without the button, as it belongs to the window; its UI element is
    // added here so that RunFeedback gets it along with the figures.
    gameOver.restart = menu.repeat->ui();

    // Comes after every builder, since it takes pointers from each of their results. Several are
    // null without a start canvas, among them the sound and notification pictures, the frame-rate
    // text and the two game-services buttons.
    lm.connect({
        .tutCanvas = &tutorial,
        .FpsText = start.fpsText,
        .LeaderBoardButt = start.leaderboard,
        .AchievementButt = start.achievements,
        .AdditionalChargingTextGO = hud.chargeBonus,
        .additionalChargingText = hud.chargeBonusText,
        .AdditionalCoinEffectTextGO = hud.coinBonus,
        .additionalCoinEffectText = hud.coinBonusText,
        .themesCoinCountText = shop.coinCount,
        .notEnoughCoinsYo = shop.notEnoughCoins,
        .thePlayah = &player,
        .MenuMastah = menu.window,
        .MenuMastahAnim = menu.animator,
        .RepeatGO = menu.repeat,
        .ResumeGO = menu.resume,
        .SoundOnImg = start.soundOn,
        .SoundOffImg = start.soundOff,
        .NotifOnImg = start.notifOn,
        .NotifOffImg = start.notifOff,
        .PauseButton = hud.pauseButton,
        .TotalThemesMastah = shop.shop,
        .ZelkTab = shop.skinsTab,
        .ThemesTab = shop.themesTab,
        .ZelkMastah = shop.skinList,
        .ThemeMastah = shop.themeList,
        .MusicGO = objects.music,
        .CoinAmtGO = shop.priceTags,
        .EQButt = shop.equipButtons,
        .UnlockButt = shop.unlockButtons,
        .EQSign = shop.equippedSigns,
        .EQButtText = shop.equipLabels,
        .plainStore = context.plainStore,
        .encryptedStore = context.encryptedStore,
        .saveGroups = context.saveGroups,
        .ads = context.ads,
        .share = context.share,
        .links = context.links,
    });

    // Pinching acts on a lens, so the behaviour is added only where the scene gave an object that
    // really has a camera.
    if (objects.cameraObject && objects.cameraObject->camera()) {
        objects.cameraObject->addBehaviour<PinchZoom>();
    }
    // The player's connect takes the level manager, ads and reward button from these links; the
    // run's feedback takes the game-over labels and the start readouts.
    return {
        .levelManager = &lm,
        .ads = context.ads,
        .gameId = context.settings->adGameId,
        .rewardingAdsButton = reward.button,
        .rewardingAmtText = reward.amount,
        .gameOver = gameOver,
        .startBest = readouts.best,
        .startCoins = readouts.coins,
        .rewardRise = readouts.rewardRise,
    };
}

} // namespace zelk
