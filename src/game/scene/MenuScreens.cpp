#include "game/scene/MenuScreens.h"

#include "config/Settings.h"
#include "engine/World.h"
#include "game/camera/FPSCountah.h"
#include "game/camera/PinchZoom.h"
#include "game/menus/LevelManager.h"
#include "game/menus/SkinTable.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"
#include "game/scene/GameContext.h"
#include "game/scene/MenuStyle.h"
#include "game/scene/Palette.h"
#include "game/scene/SceneRefs.h"
#include "game/scene/UiBuilder.h"
#include "game/services/GPGSIds.h"
#include "game/services/GooglePlayManager.h"
#include "game/services/NotificationManager.h"

#include <string>

namespace zelk {

namespace {

using engine::GameObject;
using engine::UiElement;
using engine::UiKind;

// The menu window slides down into place; "SPEEDO" plays it forwards or back.
const engine::AnimationClip menuWindowClip{
    0.5f, false, engine::easeBetween, {0, -1500, 0}, {0, 0, 0}};

void buildTutorial(Builder& b, LevelManager& lm) {
    GameObject& tut = b.canvas("TutorialCanvas", style::tutorialSortOrder);
    UiElement& cover = b.element(tut, "TutorialCover", UiKind::Panel,
                                 {0, 0, engine::referenceWidth, engine::referenceHeight},
                                 style::coverDark, "panel_tutorial");
    GameObject& panel = cover.gameObject();
    b.label(panel, "TutorialTitle", {0, 260, 1080, 120}, "HOW TO PLAY", style::titleSize);
    const char* lines[] = {
        "Your cube slides on its own.",          "On a turn platform: tap to turn.",
        "On a jump platform: tap to jump.",      "Anywhere else: hold to stop.",
        "Every tap and hold spends energy;",     "it refills while you slide.",
        "Hold on charging platforms to refill.", "Grab coins, buy skins, don't fall!",
    };
    float y = 480;
    for (const char* line : lines) {
        b.label(panel, "TutorialLine", {60, y, 960, 90}, line, style::bodySize);
        y += 110;
    }
    b.button(
        panel, "TutorialClose", {340, 1500, 400, 150}, "CloseTut", [&lm] { lm.CloseTut(); },
        "button_ok", "GOT IT");
    lm.tutCanvas = &tut;
}

void buildStartScreen(Builder& b, LevelManager& lm, GameObject& start) {
    // Settings row.
    UiElement& sound = b.button(
        start, "SoundButton", {90, 1590, 170, 170}, "SoundToggle", [&lm] { lm.SoundToggle(); },
        "button_round");
    lm.SoundOnImg = &b.decal(sound.gameObject(), "SoundOnImg", {25, 25, 120, 120}, "icon_sound_on")
                         .gameObject();
    lm.SoundOffImg =
        &b.decal(sound.gameObject(), "SoundOffImg", {25, 25, 120, 120}, "icon_sound_off")
             .gameObject();
    UiElement& notif = b.button(
        start, "NotifButton", {290, 1590, 170, 170}, "NotifToggle", [&lm] { lm.NotifToggle(); },
        "button_round");
    lm.NotifOnImg =
        &b.decal(notif.gameObject(), "NotifOnImg", {25, 25, 120, 120}, "icon_bell").gameObject();
    lm.NotifOffImg =
        &b.decal(notif.gameObject(), "NotifOffImg", {25, 25, 120, 120}, "icon_slash").gameObject();
    UiElement& fps = b.button(
        start, "FpsButton", {490, 1590, 170, 170}, "FPSToggle", [&lm] { lm.FPSToggle(); },
        "button_round");
    lm.FpsText = &b.label(fps.gameObject(), "FpsText", {0, 0, 170, 170}, "60FPS", style::smallSize);
    b.button(
        start, "ShareButton", {690, 1590, 170, 170}, "ShareText", [&lm] { lm.ShareText(); },
        "icon_share");
    b.button(
        start, "RateButton", {890, 1590, 170, 170}, "RateUs", [&lm] { lm.RateUs(); }, "icon_star");
    // Game services and the shop.
    lm.LeaderBoardButt = &b.button(start, "LeaderBoardButt", {90, 1410, 170, 170},
                                   "ShowLeaderBoard", nullptr, "icon_leaderboard");
    lm.AchievementButt = &b.button(start, "AchievementButt", {290, 1410, 170, 170},
                                   "OnAchievementClick", nullptr, "icon_achievements");
    b.button(
         start, "ShopButton", {490, 1410, 370, 170}, "OpenTotalThemeMastah",
         [&lm] { lm.OpenTotalThemeMastah(); }, "button_shop", "SKINS")
        .gameObject();
}

void buildRewardButton(Builder& b, PlayerController& player, GameObject& start) {
    UiElement& reward = b.button(
        start, "RewardingAdsButton", {290, 1040, 500, 150}, "ShowRewardingAd",
        [&player] { player.ShowRewardingAd(); }, "button_reward", {}, style::rewardFace);
    b.decal(reward.gameObject(), "RewardIcon", {20, 25, 100, 100}, "icon_video");
    b.decal(reward.gameObject(), "RewardCoin", {360, 35, 80, 80}, "icon_coin");
    player.rewardingAdsButton = &reward.gameObject();
    player.rewardingAmtText = &b.label(reward.gameObject(), "RewardingAmtText", {120, 0, 240, 150},
                                       "200", style::buttonSize);
}

void buildMenuWindow(Builder& b, LevelManager& lm, GameObject& menuCanvas) {
    UiElement& window = b.element(menuCanvas, "MenuMastah", UiKind::Panel, {140, 520, 800, 760},
                                  style::windowFace, "panel_menu");
    GameObject& w = window.gameObject();
    engine::Animator& anim = w.addAnimator();
    anim.clip = &menuWindowClip;
    anim.speedParameter = "SPEEDO";
    anim.unscaledTime = true; // the game is all but stopped while it opens
    anim.setFloat("SPEEDO", 1);
    anim.enabled = false;
    b.label(w, "MenuTitle", {0, 60, 800, 120}, "ZELK DRIFT", style::titleSize);
    lm.ResumeGO = &b.button(
                        w, "ResumeGO", {200, 300, 400, 160}, "CloseMenuMastah",
                        [&lm] { lm.CloseMenuMastah(); }, "button_play", "RESUME")
                       .gameObject();
    lm.RepeatGO = &b.button(
                        w, "RepeatGO", {200, 500, 400, 160}, "RestartGame",
                        [&lm] { lm.RestartGame(); }, "button_restart", "RESTART")
                       .gameObject();
    lm.MenuMastah = &w;
    lm.MenuMastahAnim = &anim;
    w.setActive(false);
}

void buildShop(Builder& b, LevelManager& lm, GameObject& menuCanvas, const Palette& palette) {
    UiElement& shop = b.element(menuCanvas, "TotalThemesMastah", UiKind::Panel,
                                {0, 0, engine::referenceWidth, engine::referenceHeight},
                                style::coverDark, "panel_shop");
    GameObject& s = shop.gameObject();
    b.label(s, "ShopTitle", {0, 80, 1080, 120}, "SHOP", style::titleSize);
    b.decal(s, "ShopCoinIcon", {380, 230, 70, 70}, "icon_coin");
    lm.themesCoinCountText =
        &b.label(s, "themesCoinCountText", {460, 220, 300, 90}, "0", style::buttonSize);
    b.button(
        s, "ShopClose", {900, 80, 120, 120}, "CloseTotalThemeMastah",
        [&lm] { lm.CloseTotalThemeMastah(); }, "button_close", "X");
    lm.ZelkTab = &b.button(
        s, "ZelkTab", {90, 340, 450, 130}, "zelkTab", [&lm] { lm.zelkTab(); }, "tab", "SKINS",
        lm.selectedTabColr);
    lm.ThemesTab = &b.button(
        s, "ThemesTab", {540, 340, 450, 130}, "themeTab", [&lm] { lm.themeTab(); }, "tab", "THEMES",
        lm.unSelectedTabColr);

    GameObject& skins = b.element(s, "ZelkMastah", UiKind::Panel, {90, 500, 900, 1250},
                                  style::panelFace, "panel_list")
                            .gameObject();
    const char* names[] = {"Classic", "Gold Rush", "Treasure", "Spark", "Storm"};
    const char* bonuses[] = {"", "+5% coins", "+10% coins", "+5% charge", "+10% charge"};
    std::function<void()> unlocks[] = {
        nullptr, [&lm] { lm.UnlockBasicZelk2(); }, [&lm] { lm.UnlockBasicZelk3(); },
        [&lm] { lm.UnlockBasicZelk4(); }, [&lm] { lm.UnlockBasicZelk5(); }};
    std::function<void()> equips[] = {[&lm] { lm.EQBasicZelk1(); }, [&lm] { lm.EQBasicZelk2(); },
                                      [&lm] { lm.EQBasicZelk3(); }, [&lm] { lm.EQBasicZelk4(); },
                                      [&lm] { lm.EQBasicZelk5(); }};
    static constexpr std::string_view unlockActions[] = {"", "UnlockBasicZelk2", "UnlockBasicZelk3",
                                                         "UnlockBasicZelk4", "UnlockBasicZelk5"};
    static constexpr std::string_view equipActions[] = {
        "EQBasicZelk1", "EQBasicZelk2", "EQBasicZelk3", "EQBasicZelk4", "EQBasicZelk5"};
    for (std::size_t i = 0; i < 5; ++i) {
        const float y = 30 + 240 * static_cast<float>(i);
        GameObject& row = b.element(skins, "SkinRow" + std::to_string(i + 1), UiKind::Panel,
                                    {20, y, 860, 210}, style::rowFace, "panel_row")
                              .gameObject();
        // The swatch shows the colour of the cube the skin puts on.
        b.decal(row, "SkinSwatch", {20, 30, 150, 150}, "skin_swatch", palette.skins[i]->colour);
        b.label(row, "SkinName", {190, 20, 330, 90}, names[i], style::buttonSize).align =
            engine::TextAlign::Left;
        b.label(row, "SkinBonus", {190, 110, 330, 80}, bonuses[i], style::smallSize).align =
            engine::TextAlign::Left;
        lm.EQSign[i] = &b.decal(row, "EQSign", {540, 60, 90, 90}, "icon_check").gameObject();
        UiElement& equip = b.button(row, "EQButt", {640, 45, 200, 120}, equipActions[i], equips[i],
                                    "button_small");
        lm.EQButtText[i] =
            &b.label(equip.gameObject(), "EQButtText", {0, 0, 200, 120}, "EQUIP", style::smallSize);
        if (i == 0) {
            continue; // skin 1 is always owned: its equip button is always there
        }
        lm.EQButt[i - 1] = &equip.gameObject();
        GameObject& tag = b.element(row, "CoinAmtGO", UiKind::Image, {540, 20, 100, 170},
                                    {1, 1, 1, 0}, "price_tag")
                              .gameObject();
        tag.ui()->raycastTarget = false;
        b.decal(tag, "PriceCoin", {20, 10, 60, 60}, "icon_coin");
        b.label(tag, "PriceText", {0, 80, 100, 80}, std::to_string(skinTable[i].price),
                style::smallSize);
        lm.CoinAmtGO[i - 1] = &tag;
        lm.UnlockButt[i - 1] = &b.button(row, "UnlockButt", {640, 45, 200, 120}, unlockActions[i],
                                         unlocks[i], "button_buy", "BUY", style::buyFace)
                                    .gameObject();
    }
    lm.ZelkMastah = &skins;

    GameObject& themes = b.element(s, "ThemeMastah", UiKind::Panel, {90, 500, 900, 1250},
                                   style::panelFace, "panel_list")
                             .gameObject();
    b.label(themes, "ThemesSoon", {0, 500, 900, 120}, "New themes are on their way!",
            style::bodySize);
    themes.setActive(false);
    lm.ThemeMastah = &themes;

    GameObject& popup = b.element(s, "notEnoughCoinsYo", UiKind::Panel,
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
    lm.notEnoughCoinsYo = &popup;

    s.setActive(false);
    lm.TotalThemesMastah = &s;
}

bool hasServices(const GameContext& c) {
    return c.plainStore && c.encryptedStore && c.settings && c.gameServices && c.ads &&
           c.notifications && c.share && c.links && c.clock;
}

} // namespace

void addMenuScreens(engine::World& world, GameContext& context, SceneRefs& refs,
                    const Palette& palette) {
    // The screens around a run need the outside services; a context without them (the run's
    // own tests) gets the run alone.
    if (!hasServices(context) || !refs.player) {
        return;
    }
    PlayerController& player = *refs.player;
    Builder b{world};

    // The two launch-long managers: a copy that arrives with a reload removes itself.
    GameObject& gpObject = world.createObject("GooglePlayManager");
    gpObject.setTag(tags::theGP);
    auto& gp = gpObject.addBehaviour<GooglePlayManager>();
    gp.client = context.gameServices;
    gp.plainStore = context.plainStore;
    gp.encryptedStore = context.encryptedStore;
    gp.ids = gpgsIdsFrom(context.settings->gameServices);

    auto& nm = world.createObject("NotificationManager").addBehaviour<NotificationManager>();
    nm.notifications = context.notifications;
    nm.plainStore = context.plainStore;
    nm.clock = context.clock;

    auto& lm = world.createObject("LevelManager").addBehaviour<LevelManager>(*context.settings);
    lm.plainStore = context.plainStore;
    lm.encryptedStore = context.encryptedStore;
    lm.ads = context.ads;
    lm.share = context.share;
    lm.links = context.links;
    lm.thePlayah = &player;
    // theGPManager is left to start-up: after a reload `gp` is the copy that removes itself.
    lm.selectedTabColr = style::tabSelected;
    lm.unSelectedTabColr = style::tabUnselected;
    lm.MusicGO = refs.music;
    player.theLevelManager = &lm;
    player.ads = context.ads;
    player.gameId = context.settings->adGameId;

    buildTutorial(b, lm);
    if (refs.beginGameCanvas) {
        buildStartScreen(b, lm, *refs.beginGameCanvas);
        buildRewardButton(b, player, *refs.beginGameCanvas);
    }

    // Always over the run: the pause button, the bonus labels, the frame-rate reading.
    GameObject& hud = b.canvas("MenuHudCanvas", style::hudSortOrder);
    GameObject& pauseParent = refs.playingCanvas ? *refs.playingCanvas : hud;
    lm.PauseButton = &b.button(
                           pauseParent, "PauseButton", {940, 40, 110, 110}, "OpenMenuMastah",
                           [&lm] { lm.OpenMenuMastah(); }, "icon_pause")
                          .gameObject();
    GameObject& coinBonus = b.element(hud, "AdditionalCoinEffectTextGO", UiKind::Image,
                                      {40, 190, 220, 70}, style::bonusFace, "badge_coin")
                                .gameObject();
    coinBonus.ui()->raycastTarget = false;
    lm.additionalCoinEffectText =
        &b.label(coinBonus, "additionalCoinEffectText", {70, 0, 150, 70}, "+5%", style::smallSize);
    lm.AdditionalCoinEffectTextGO = &coinBonus;
    GameObject& chargeBonus = b.element(hud, "AdditionalChargingTextGO", UiKind::Image,
                                        {40, 270, 220, 70}, style::bonusFace, "badge_charge")
                                  .gameObject();
    chargeBonus.ui()->raycastTarget = false;
    lm.additionalChargingText =
        &b.label(chargeBonus, "additionalChargingText", {70, 0, 150, 70}, "+5%", style::smallSize);
    lm.AdditionalChargingTextGO = &chargeBonus;
    UiElement& fpsLabel = b.label(hud, "FPSLabel", {20, 20, 300, 60}, "", style::smallSize);
    fpsLabel.align = engine::TextAlign::Left;
    fpsLabel.gameObject().addBehaviour<FPSCountah>().fpsBoi = &fpsLabel;

    // The menu window and the shop cover the run and the start screen.
    GameObject& menuCanvas = b.canvas("MenuCanvas", style::menuSortOrder);
    buildShop(b, lm, menuCanvas, palette);
    buildMenuWindow(b, lm, menuCanvas);

    if (refs.cameraObject && refs.cameraObject->camera()) {
        refs.cameraObject->addBehaviour<PinchZoom>();
    }
}

} // namespace zelk
