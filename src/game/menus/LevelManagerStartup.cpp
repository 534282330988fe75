/*
 * Sets the menus from the stored settings when a scene starts, and answers the buttons that change
 * those settings. The constructor builds the share text and the rating link, connect checks and
 * copies the scene's references, and start reads the store to set canvases, images, frame rate and
 * ads. start uses those references, so connect has to run first. Each toggle reads its key, stores
 * the opposite and then updates what the player sees, so the next start finds the same choice.
 */
#include "config/Settings.h"
#include "engine/World.h"
#include "game/SceneRefCheck.h"
#include "game/menus/LevelManager.h"
#include "game/menus/RunShare.h"
#include "game/menus/StoreLinks.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"
#include "game/run/PreferenceKeys.h"
#include "game/run/PreferenceStores.h"
#include "game/services/AdNetwork.h"
#include "game/services/GameServicesClient.h"
#include "game/services/GooglePlayManager.h"
#include "game/services/ShareAndLinks.h"

namespace zelk {

// Ignores a null object, so callers need no test of their own for a reference that is not set.
void LevelManager::show(engine::GameObject* object, bool shown) {
    if (object) {
        object->setActive(shown);
    }
}

LevelManager::LevelManager(const Settings& settings)
    : subject("Zelk Drift"), gameID(settings.adGameId), pageAddress_(settings.pageAddress) {
    body = "Yo! I can't stop playing this game! Check it out now!\n";
    // With an invalid host or package identifier the invitation still goes out: body then keeps
    // only its opening line and names no store page.
    if (auto listing = storeListingUrl(settings.storeWebHost, settings.packageId)) {
        listing_ = *listing;
        body += *listing;
    }
    // Needs only the package identifier, so a bad web host spoils the listing above but not this
    // link. If it fails, rateLink_ stays empty, which RateUs tests.
    if (auto market = marketUrl(settings.packageId)) {
        rateLink_ = *market;
    }
}

void LevelManager::connect(const SceneRefs& refs) {
    constexpr std::string_view owner = "LevelManager";
    requireSceneRefs(owner, {
                                {"tutCanvas", refs.tutCanvas},
                                {"AdditionalChargingTextGO", refs.AdditionalChargingTextGO},
                                {"additionalChargingText", refs.additionalChargingText},
                                {"AdditionalCoinEffectTextGO", refs.AdditionalCoinEffectTextGO},
                                {"additionalCoinEffectText", refs.additionalCoinEffectText},
                                {"themesCoinCountText", refs.themesCoinCountText},
                                {"notEnoughCoinsYo", refs.notEnoughCoinsYo},
                                {"thePlayah", refs.thePlayah},
                                {"MenuMastah", refs.MenuMastah},
                                {"MenuMastahAnim", refs.MenuMastahAnim},
                                {"RepeatGO", refs.RepeatGO},
                                {"ResumeGO", refs.ResumeGO},
                                {"PauseButton", refs.PauseButton},
                                {"TotalThemesMastah", refs.TotalThemesMastah},
                                {"ZelkTab", refs.ZelkTab},
                                {"ThemesTab", refs.ThemesTab},
                                {"ZelkMastah", refs.ZelkMastah},
                                {"ThemeMastah", refs.ThemeMastah},
                                {"plainStore", refs.plainStore},
                                {"encryptedStore", refs.encryptedStore},
                                {"ads", refs.ads},
                                {"share", refs.share},
                                {"links", refs.links},
                            });
    requireSceneRefs(owner, "CoinAmtGO", refs.CoinAmtGO);
    requireSceneRefs(owner, "EQButt", refs.EQButt);
    requireSceneRefs(owner, "UnlockButt", refs.UnlockButt);
    requireSceneRefs(owner, "EQSign", refs.EQSign);
    requireSceneRefs(owner, "EQButtText", refs.EQButtText);
    // Copies the whole SceneRefs base in one assignment, after the checks above; LevelManager's
    // fields outside that base keep their values.
    static_cast<SceneRefs&>(*this) = refs;
}

void LevelManager::start() {
    // The menus slow the clock far below 1, so a scene sets normal speed itself whatever scale was
    // left behind.
    world().time().timeScale = 1;

    // An absent key and a stored 0 are told apart. Both show the tutorial and hide the banner, but
    // only a stored 0 also hides BeginGameCanvas; any other value skips the tutorial.
    if (!plainStore->HasKey(keys::TutieDone)) {
        show(tutCanvas, true);
        ads->hideBanner();
    } else if (plainStore->GetInt(keys::TutieDone) != 0) {
        show(tutCanvas, false);
        startRoutine(ShowBannerWhenReady());
    } else {
        show(tutCanvas, true);
        ads->hideBanner();
        show(thePlayah->BeginGameCanvas, false);
    }

    // A copy of the manager that is switching itself off counts as destroyed.
    if (!theGPManager || theGPManager->gameObject().pendingRemoval() ||
        !theGPManager->gameObject().activeInHierarchy()) {
        // Cleared before the search, so that when no tagged object is found the field is null
        // instead of naming the old manager, and the button setup below is skipped.
        theGPManager = nullptr;
        if (engine::GameObject* gp = world().findWithTag(tags::theGP)) {
            theGPManager = gp->behaviour<GooglePlayManager>();
        }
    }

    ZELKEQChecker();
    ads->initialize(gameID, testMode);
    show(PauseButton, true);

    const bool soundOff = flagOn(*plainStore, keys::SoundOffSettings);
    show(SoundOnImg, !soundOff);
    show(SoundOffImg, soundOff);
    show(MusicGO, !soundOff);

    // The "on" image stays shown in both states; only the "off" image follows the setting.
    // NotifToggle keeps the same rule.
    show(NotifOnImg, true);
    show(NotifOffImg, flagOn(*plainStore, keys::NotifOffSettings));

    if (theGPManager) {
        // Both actions read the field when clicked.
        if (LeaderBoardButt) {
            // The action captures this object, not the manager, so it follows later changes of
            // theGPManager and does nothing while that is null.
            LeaderBoardButt->onClick = [this] {
                if (theGPManager) {
                    theGPManager->ShowLeaderBoard();
                }
            };
        }
        if (AchievementButt) {
            AchievementButt->onClick = [this] {
                if (theGPManager) {
                    theGPManager->OnAchievementClick();
                }
            };
        }
    }

    const bool fps30 = flagOn(*plainStore, keys::FPS30);
    if (FpsText) {
        FpsText->text = fps30 ? "30FPS" : "60FPS";
    }
    world().time().targetFrameRate = fps30 ? 30 : 60;
}

void LevelManager::CloseTut() {
    startRoutine(ShowBannerWhenReady());
    show(tutCanvas, false);
    show(thePlayah->BeginGameCanvas, true);
    // A stored 1 sends later starts down the branch that skips the tutorial and goes straight to
    // the banner.
    plainStore->SetInt(keys::TutieDone, 1);
}

void LevelManager::SoundToggle() {
    // Holds the state before the press, so it also tells whether sound is on after it: from off,
    // the key becomes 0 and the "on" image and the music appear.
    const bool wasOff = flagOn(*plainStore, keys::SoundOffSettings);
    plainStore->SetInt(keys::SoundOffSettings, wasOff ? 0 : 1);
    show(SoundOnImg, wasOff);
    show(SoundOffImg, !wasOff);
    show(MusicGO, wasOff);
}

void LevelManager::NotifToggle() {
    const bool wasOff = flagOn(*plainStore, keys::NotifOffSettings);
    plainStore->SetInt(keys::NotifOffSettings, wasOff ? 0 : 1);
    show(NotifOffImg, !wasOff);
    show(NotifOnImg, true);
}

void LevelManager::FPSToggle() {
    const bool was30 = flagOn(*plainStore, keys::FPS30);
    plainStore->SetInt(keys::FPS30, was30 ? 0 : 1);
    if (FpsText) {
        // The label and the rate below are the reverse of those in start, because was30 is the old
        // choice: leaving 30 stores 0 and gives 60.
        FpsText->text = was30 ? "60FPS" : "30FPS";
    }
    world().time().targetFrameRate = was30 ? 60 : 30;
}

void LevelManager::ShareText() {
    // The best run, once a server has verified it, goes as a link that plays it.
    const GameServicesClient* client = theGPManager ? theGPManager->client : nullptr;
    // No manager, no client, no shared run or no link for it all end in the same place: the plain
    // invitation below. Only a run with a link returns early.
    if (const auto run = client ? client->sharedRun() : std::nullopt) {
        if (auto intent = runShareIntent(subject, pageAddress_, *run, listing_)) {
            share->startShare(*intent);
            return;
        }
    }
    ShareIntent intent;
    intent.subject = subject;
    intent.text = body;
    share->startShare(intent);
}

void LevelManager::RateUs() {
    // The link is empty only when marketUrl refused the package identifier in the constructor,
    // which is why the log can name that setting as the cause.
    if (rateLink_.empty()) {
        world().log().write("Rate link not opened: the package identifier setting is not a valid "
                            "package name");
        return;
    }
    links->openUrl(rateLink_);
}

// Tests before it waits, so a banner that is ready already is shown without a delay; otherwise it
// tests again after each bannerPollWFS, with no limit on the number of tries.
engine::Routine LevelManager::ShowBannerWhenReady() {
    while (!ads->isReady("banner")) {
        co_await bannerPollWFS;
    }
    ads->showBanner(bannerPlacement);
}

} // namespace zelk
