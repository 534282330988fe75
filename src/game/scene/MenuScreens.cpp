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

// The menu window slides down into place; "SPEEDO" plays it forwards or back.
const engine::AnimationClip menuWindowClip{
    0.5f, false, engine::easeBetween, {0, -1500, 0}, {0, 0, 0}};

GameObject& buildTutorial(Builder& b, LevelManager& lm) {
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
    return tut;
}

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
    parts.fpsText =
        &b.label(fps.gameObject(), "FpsText", {0, 0, 170, 170}, "60FPS", style::smallSize);
    b.button(
        start, "ShareButton", {690, 1590, 170, 170}, "ShareText", [&lm] { lm.ShareText(); },
        "icon_share");
    b.button(
        start, "RateButton", {890, 1590, 170, 170}, "RateUs", [&lm] { lm.RateUs(); }, "icon_star");
    // Game services and the shop.
    parts.leaderboard = &b.button(start, "LeaderBoardButt", {90, 1410, 170, 170}, "ShowLeaderBoard",
                                  nullptr, "icon_leaderboard");
    parts.achievements = &b.button(start, "AchievementButt", {290, 1410, 170, 170},
                                   "OnAchievementClick", nullptr, "icon_achievements");
    b.button(
        start, "ShopButton", {490, 1410, 370, 170}, "OpenTotalThemeMastah",
        [&lm] { lm.OpenTotalThemeMastah(); }, "button_shop", "SKINS");
    return parts;
}

struct RewardButton {
    GameObject* button = nullptr;
    UiElement* amount = nullptr;
};

RewardButton buildRewardButton(Builder& b, PlayerController& player, GameObject& start) {
    UiElement& reward = b.button(
        start, "RewardingAdsButton", {290, 1040, 500, 150}, "ShowRewardingAd",
        [&player] { player.ShowRewardingAd(); }, "button_reward", {}, style::rewardFace);
    b.decal(reward.gameObject(), "RewardIcon", {20, 25, 100, 100}, "icon_video");
    b.decal(reward.gameObject(), "RewardCoin", {360, 35, 80, 80}, "icon_coin");
    UiElement& amount = b.label(reward.gameObject(), "RewardingAmtText", {120, 0, 240, 150}, "200",
                                style::buttonSize);
    return {&reward.gameObject(), &amount};
}

struct HudParts {
    GameObject* pauseButton = nullptr;
    GameObject* coinBonus = nullptr;
    UiElement* coinBonusText = nullptr;
    GameObject* chargeBonus = nullptr;
    UiElement* chargeBonusText = nullptr;
};

// Always over the run: the pause button (on the in-run screen where there is one), the bonus
// labels, the frame-rate reading.
HudParts buildHud(Builder& b, LevelManager& lm, GameObject* playingCanvas) {
    HudParts parts;
    GameObject& hud = b.canvas("MenuHudCanvas", style::hudSortOrder);
    GameObject& pauseParent = playingCanvas ? *playingCanvas : hud;
    parts.pauseButton = &b.button(
                              pauseParent, "PauseButton", {940, 40, 110, 110}, "OpenMenuMastah",
                              [&lm] { lm.OpenMenuMastah(); }, "icon_pause")
                             .gameObject();
    GameObject& coinBonus = b.element(hud, "AdditionalCoinEffectTextGO", UiKind::Image,
                                      {40, 190, 220, 70}, style::bonusFace, "badge_coin")
                                .gameObject();
    coinBonus.ui()->raycastTarget = false;
    parts.coinBonusText =
        &b.label(coinBonus, "additionalCoinEffectText", {70, 0, 150, 70}, "+5%", style::smallSize);
    parts.coinBonus = &coinBonus;
    GameObject& chargeBonus = b.element(hud, "AdditionalChargingTextGO", UiKind::Image,
                                        {40, 270, 220, 70}, style::bonusFace, "badge_charge")
                                  .gameObject();
    chargeBonus.ui()->raycastTarget = false;
    parts.chargeBonusText =
        &b.label(chargeBonus, "additionalChargingText", {70, 0, 150, 70}, "+5%", style::smallSize);
    parts.chargeBonus = &chargeBonus;
    UiElement& fpsLabel = b.label(hud, "FPSLabel", {20, 20, 300, 60}, "", style::smallSize);
    fpsLabel.align = engine::TextAlign::Left;
    fpsLabel.gameObject().addBehaviour<FPSCountah>().fpsBoi = &fpsLabel;
    return parts;
}

struct MenuWindowParts {
    GameObject* window = nullptr;
    engine::Animator* animator = nullptr;
    GameObject* resume = nullptr;
    GameObject* repeat = nullptr;
};

MenuWindowParts buildMenuWindow(Builder& b, LevelManager& lm, GameObject& menuCanvas) {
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
    MenuWindowParts parts{.window = &w, .animator = &anim};
    parts.resume = &b.button(
                         w, "ResumeGO", {200, 300, 400, 160}, "CloseMenuMastah",
                         [&lm] { lm.CloseMenuMastah(); }, "button_play", "RESUME")
                        .gameObject();
    parts.repeat = &b.button(
                         w, "RepeatGO", {200, 500, 400, 160}, "RestartGame",
                         [&lm] { lm.RestartGame(); }, "button_restart", "RESTART")
                        .gameObject();
    w.setActive(false);
    return parts;
}

// One row of the skin list per skin: its name, its bonus, and the buttons that equip and (for
// skins 2 to 5; skin 1 is always owned) unlock it.
struct SkinRow {
    const char* name;
    const char* bonus;
    std::string_view equipAction;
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
static_assert(std::size(skinRows) == 5);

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
};

void buildSkinRow(Builder& b, LevelManager& lm, GameObject& list, std::size_t i,
                  const engine::Material& skin, ShopParts& parts) {
    const SkinRow& entry = skinRows[i];
    const float y = 30 + 240 * static_cast<float>(i);
    GameObject& row = b.element(list, "SkinRow" + std::to_string(i + 1), UiKind::Panel,
                                {20, y, 860, 210}, style::rowFace, "panel_row")
                          .gameObject();
    // The swatch shows the colour of the cube the skin puts on.
    b.decal(row, "SkinSwatch", {20, 30, 150, 150}, "skin_swatch", skin.colour);
    b.label(row, "SkinName", {190, 20, 330, 90}, entry.name, style::buttonSize).align =
        engine::TextAlign::Left;
    b.label(row, "SkinBonus", {190, 110, 330, 80}, entry.bonus, style::smallSize).align =
        engine::TextAlign::Left;
    parts.equippedSigns[i] = &b.decal(row, "EQSign", {540, 60, 90, 90}, "icon_check").gameObject();
    UiElement& equip = b.button(
        row, "EQButt", {640, 45, 200, 120}, entry.equipAction,
        [&lm, f = entry.equip] { (lm.*f)(); }, "button_small");
    parts.equipLabels[i] =
        &b.label(equip.gameObject(), "EQButtText", {0, 0, 200, 120}, "EQUIP", style::smallSize);
    if (!entry.unlock) {
        return; // an owned skin's equip button is always there
    }
    parts.equipButtons[i - 1] = &equip.gameObject();
    GameObject& tag =
        b.element(row, "CoinAmtGO", UiKind::Image, {540, 20, 100, 170}, {1, 1, 1, 0}, "price_tag")
            .gameObject();
    tag.ui()->raycastTarget = false;
    b.decal(tag, "PriceCoin", {20, 10, 60, 60}, "icon_coin");
    b.label(tag, "PriceText", {0, 80, 100, 80}, std::to_string(skinTable[i].price),
            style::smallSize);
    parts.priceTags[i - 1] = &tag;
    parts.unlockButtons[i - 1] =
        &b.button(
              row, "UnlockButt", {640, 45, 200, 120}, entry.unlockAction,
              [&lm, f = entry.unlock] { (lm.*f)(); }, "button_buy", "BUY", style::buyFace)
             .gameObject();
}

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

ShopParts buildShop(Builder& b, LevelManager& lm, GameObject& menuCanvas, const Palette& palette) {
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
    parts.skinsTab = &b.button(
        s, "ZelkTab", {90, 340, 450, 130}, "zelkTab", [&lm] { lm.zelkTab(); }, "tab", "SKINS",
        lm.selectedTabColr);
    parts.themesTab = &b.button(
        s, "ThemesTab", {540, 340, 450, 130}, "themeTab", [&lm] { lm.themeTab(); }, "tab", "THEMES",
        lm.unSelectedTabColr);

    GameObject& skins = b.element(s, "ZelkMastah", UiKind::Panel, {90, 500, 900, 1250},
                                  style::panelFace, "panel_list")
                            .gameObject();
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
    s.setActive(false);
    parts.shop = &s;
    return parts;
}

bool hasServices(const GameContext& c) {
    return c.plainStore && c.encryptedStore && c.settings && c.gameServices && c.ads &&
           c.notifications && c.share && c.links && c.clock;
}

// The two launch-long managers: a copy that arrives with a reload removes itself.
void addLaunchManagers(engine::World& world, const GameContext& context) {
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
}

} // namespace

PlayerMenuLinks addMenuScreens(engine::World& world, GameContext& context,
                               const SceneObjects& objects, const Palette& palette) {
    // The screens around a run need the outside services; a context without them (the run's
    // own tests) gets the run alone.
    if (!hasServices(context) || !objects.player) {
        return {};
    }
    PlayerController& player = *objects.player;
    Builder b{world};
    addLaunchManagers(world, context);

    auto& lm = world.createObject("LevelManager").addBehaviour<LevelManager>(*context.settings);
    lm.selectedTabColr = style::tabSelected;
    lm.unSelectedTabColr = style::tabUnselected;
    // theGPManager is left to start-up: after a reload the manager made above is the copy that
    // removes itself.

    GameObject& tutorial = buildTutorial(b, lm);
    StartScreenParts start;
    RewardButton reward;
    if (objects.beginGameCanvas) {
        start = buildStartScreen(b, lm, *objects.beginGameCanvas);
        reward = buildRewardButton(b, player, *objects.beginGameCanvas);
    }
    const HudParts hud = buildHud(b, lm, objects.playingCanvas);
    // The menu window and the shop cover the run and the start screen.
    GameObject& menuCanvas = b.canvas("MenuCanvas", style::menuSortOrder);
    const ShopParts shop = buildShop(b, lm, menuCanvas, palette);
    const MenuWindowParts menu = buildMenuWindow(b, lm, menuCanvas);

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
        .ads = context.ads,
        .share = context.share,
        .links = context.links,
    });

    if (objects.cameraObject && objects.cameraObject->camera()) {
        objects.cameraObject->addBehaviour<PinchZoom>();
    }
    return {
        .levelManager = &lm,
        .ads = context.ads,
        .gameId = context.settings->adGameId,
        .rewardingAdsButton = reward.button,
        .rewardingAmtText = reward.amount,
    };
}

} // namespace zelk
