#pragma once
// The screens around a run: start-up and the tutorial, the three settings, sharing and rating,
// the banner, the pause and game-over menu with the restart, and the skin shop. Start-up runs at
// every scene load, so it is also the reset of the menus.
//
// Implemented by concern: LevelManagerStartup.cpp (start-up, tutorial, settings, share, rate,
// banner), LevelManagerMenu.cpp (pause, game over, resume, restart), LevelManagerShop.cpp.

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Routine.h"

#include <array>
#include <cstdint>
#include <string>

namespace engine {
class Animator;
class GameObject;
class UiElement;
} // namespace engine

namespace zelk {

class AdNetwork;
class EncryptedPreferenceStore;
class GooglePlayManager;
class LinkOpener;
class PlainPreferenceStore;
class PlayerController;
class SaveGroups;
class ShareService;
struct Settings;

// What the scene hands the level manager, filled in one initialiser and checked by connect().
// The references are required unless marked optional.
struct LevelManagerRefs {
    engine::GameObject* tutCanvas = nullptr;
    // Optional, as are the sound and notification images below: they are on the start screen,
    // which a scene may lack.
    engine::UiElement* FpsText = nullptr;
    engine::UiElement* LeaderBoardButt = nullptr; // optional
    engine::UiElement* AchievementButt = nullptr; // optional
    engine::GameObject* AdditionalChargingTextGO = nullptr;
    engine::UiElement* additionalChargingText = nullptr;
    engine::GameObject* AdditionalCoinEffectTextGO = nullptr;
    engine::UiElement* additionalCoinEffectText = nullptr;
    engine::UiElement* themesCoinCountText = nullptr;
    engine::GameObject* notEnoughCoinsYo = nullptr;
    PlayerController* thePlayah = nullptr;
    engine::GameObject* MenuMastah = nullptr;
    engine::Animator* MenuMastahAnim = nullptr;
    engine::GameObject* RepeatGO = nullptr;
    engine::GameObject* ResumeGO = nullptr;
    engine::GameObject* SoundOnImg = nullptr;  // optional
    engine::GameObject* SoundOffImg = nullptr; // optional
    engine::GameObject* NotifOnImg = nullptr;  // optional
    engine::GameObject* NotifOffImg = nullptr; // optional
    engine::GameObject* PauseButton = nullptr;
    engine::GameObject* TotalThemesMastah = nullptr;
    engine::UiElement* ZelkTab = nullptr;
    engine::UiElement* ThemesTab = nullptr;
    engine::GameObject* ZelkMastah = nullptr;
    engine::GameObject* ThemeMastah = nullptr;
    engine::GameObject* MusicGO = nullptr; // optional
    // The shop's rows: skins 2 to 5 for the price tags and the equip and unlock buttons, all
    // five for the equipped signs and the equip labels.
    std::array<engine::GameObject*, 4> CoinAmtGO{};
    std::array<engine::GameObject*, 4> EQButt{};
    std::array<engine::GameObject*, 4> UnlockButt{};
    std::array<engine::GameObject*, 5> EQSign{};
    std::array<engine::UiElement*, 5> EQButtText{};
    // The launch-long services and stores.
    PlainPreferenceStore* plainStore = nullptr;
    EncryptedPreferenceStore* encryptedStore = nullptr;
    SaveGroups* saveGroups = nullptr; // optional: keeps a purchase whole
    AdNetwork* ads = nullptr;
    ShareService* share = nullptr;
    LinkOpener* links = nullptr;
};

class LevelManager : public engine::Behaviour, public LevelManagerRefs {
public:
    using SceneRefs = LevelManagerRefs;

    explicit LevelManager(const Settings& settings);

    // Takes the scene's references; throws MissingSceneReference naming the first required one
    // that is missing.
    void connect(const SceneRefs& refs);

    void start() override;

    // Buttons of the start screen and the settings.
    void CloseTut();
    void SoundToggle();
    void NotifToggle();
    void FPSToggle();
    void ShareText();
    void RateUs();
    engine::Routine ShowBannerWhenReady();

    // The menu window.
    void OpenMenuMastah();
    void OpenMenuMastahRestarto();
    void CloseMenuMastah();
    void RestartGame();
    engine::Routine DisablingMenuMastahAnimCO();
    engine::Routine ResumingCO();

    // The skin shop.
    void OpenTotalThemeMastah();
    void CloseTotalThemeMastah();
    void zelkTab();
    void themeTab();
    void UnlockBasicZelk2();
    void UnlockBasicZelk3();
    void UnlockBasicZelk4();
    void UnlockBasicZelk5();
    void EQBasicZelk1();
    void EQBasicZelk2();
    void EQBasicZelk3();
    void EQBasicZelk4();
    void EQBasicZelk5();
    void CloseNotEnoughCoinsYo();
    void ZelkUnlockChecker();
    void ZELKEQChecker();

private:
    std::string subject;
    std::string body;
    std::string bannerPlacement = "banner";
    engine::WaitForSeconds resumingDelay2{0.00005f};

public:
    GooglePlayManager* theGPManager = nullptr; // found by start-up: the copy that stays
    engine::Colour selectedTabColr{1, 1, 1, 1};
    engine::Colour unSelectedTabColr{0.5f, 0.5f, 0.5f, 1};
    bool testMode = false;
    const std::string gameID;

    // Read-only views for dumps and tests.
    const std::string& shareSubject() const { return subject; }
    const std::string& shareBody() const { return body; }
    const std::string& bannerPlacementId() const { return bannerPlacement; }
    const std::string& rateLink() const { return rateLink_; }
    std::int32_t menuOpenings() const { return menuOpenings_; }

private:
    void unlockSkin(int skin); // 2 to 5, at its price in the skin table
    void equipSkin(int skin);
    void applySkin(int skin);
    // Shows or hides `object`; nothing when the scene has not made it.
    static void show(engine::GameObject* object, bool shown);

    engine::WaitForSeconds bannerPollWFS{0.5f};
    std::string rateLink_;    // empty when the package identifier setting is not usable
    std::string listing_;     // the store listing's link; empty when its settings are not usable
    std::string pageAddress_; // the browser build's, for the links of shared runs
    // Counts openings of the menu window, so a resume ramp that an opening has overtaken stops.
    std::int32_t menuOpenings_ = 0;
    // Counts resumes, so an opening's stop of the window's animation that a resume (or a later
    // opening) has overtaken leaves the animation alone.
    std::int32_t menuClosings_ = 0;
};

} // namespace zelk
