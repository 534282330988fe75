/*
 * Runs the menu scene inside a MenuFixture and checks it from the outside. A test puts stored
 * values into f.plain.values or changes f.settings, calls load() so that start-up reads them,
 * presses buttons by name with click(), and then looks at which objects are shown, what was stored
 * and what reached the ads, link and game services. Whatever start-up must see has to be set
 * before load(). Tests that need the start screen's buttons store TutieDone as 1 first, because an
 * open tutorial covers them.
 */
#include "menus/MenuFixture.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

using testing::MenuFixture;

TEST(StartupTest, FreshInstallDefaults) {
    MenuFixture f;
    f.world.time().timeScale = 0.5f; // start-up always sets it back
    f.load();
    LevelManager& lm = f.lm();
    EXPECT_EQ(f.world.time().timeScale, 1);
    EXPECT_TRUE(f.shown(lm.tutCanvas));
    EXPECT_TRUE(f.shown(f.player().BeginGameCanvas)); // first launch: not hidden
    EXPECT_FALSE(f.services.ads.bannerShown());
    EXPECT_TRUE(f.shown(lm.SoundOnImg));
    EXPECT_FALSE(f.shown(lm.SoundOffImg));
    EXPECT_TRUE(f.shown(lm.MusicGO));
    EXPECT_TRUE(f.shown(lm.NotifOnImg));
    EXPECT_FALSE(f.shown(lm.NotifOffImg));
    EXPECT_EQ(lm.FpsText->text, "60FPS");
    EXPECT_EQ(f.world.time().targetFrameRate, 60);
    EXPECT_TRUE(f.services.ads.initialized());
    EXPECT_EQ(f.services.ads.gameId(), "1234567");
    // Skin 1 is equipped and there is no bonus label.
    EXPECT_EQ(lm.EQButtText[0]->text, "EQUIPPED");
    EXPECT_TRUE(f.shown(lm.EQSign[0]));
    // Index 0 belongs to skin 1, so the loop checks the entries that must not be equipped, 1 to 4.
    for (std::size_t i = 1; i < 5; ++i) {
        EXPECT_EQ(lm.EQButtText[i]->text, "EQUIP");
        EXPECT_FALSE(f.shown(lm.EQSign[i]));
    }
    EXPECT_FALSE(f.shown(lm.AdditionalCoinEffectTextGO));
    EXPECT_FALSE(f.shown(lm.AdditionalChargingTextGO));
    EXPECT_TRUE(f.shown(lm.PauseButton));
    EXPECT_EQ(lm.theGPManager->gameObject().tag(), "theGP");
}

TEST(StartupTest, StoredValuesDecideTheScreens) {
    // One stored key with its value, and what start-up must make of it. The flags hold expected
    // results, so soundOff also implies that the on image and MusicGO are hidden.
    struct Case {
        const char* key;
        std::int32_t value;
        bool tutorial, startScreen, soundOff, notifOff, fps30;
    };
    // Each row stores a single key and leaves the others absent. The sound, notification and FPS
    // rows therefore expect both the tutorial and the start screen, as on a first launch. Absent
    // and stored 0 differ for TutieDone alone: both show the tutorial, but a stored 0 hides the
    // start screen.
    const Case cases[] = {
        {"TutieDone", 1, false, true, false, false, false},
        {"TutieDone", 2, false, true, false, false, false}, // any non-zero counts as done
        {"TutieDone", 0, true, false, false, false, false}, // stored 0 hides the start screen
        {"SoundOffSettings", 1, true, true, true, false, false},
        {"SoundOffSettings", 7, true, true, true, false, false},
        {"SoundOffSettings", 0, true, true, false, false, false},
        {"NotifOffSettings", -3, true, true, false, true, false},
        {"FPS30", 5, true, true, false, false, true},
        {"FPS30", 0, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        // The case number is the element's distance from the start of the array, which works
        // because c is a reference. A copy in the loop would give a meaningless pointer
        // difference.
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(cases)));
        // A new fixture for each row keeps one row's stored value from reaching the next.
        MenuFixture f;
        f.plain.values[c.key] = c.value;
        f.load();
        LevelManager& lm = f.lm();
        const std::string what = std::string(c.key) + "=" + std::to_string(c.value);
        EXPECT_EQ(f.shown(lm.tutCanvas), c.tutorial) << what;
        EXPECT_EQ(f.shown(f.player().BeginGameCanvas), c.startScreen) << what;
        EXPECT_EQ(f.shown(lm.SoundOffImg), c.soundOff) << what;
        EXPECT_EQ(f.shown(lm.SoundOnImg), !c.soundOff) << what;
        EXPECT_EQ(f.shown(lm.MusicGO), !c.soundOff) << what;
        EXPECT_EQ(f.shown(lm.NotifOffImg), c.notifOff) << what;
        // The notification images do not swap as the sound images do: the on image stays shown in
        // both states and only the off image changes.
        EXPECT_TRUE(f.shown(lm.NotifOnImg)) << what;
        EXPECT_EQ(lm.FpsText->text, c.fps30 ? "30FPS" : "60FPS") << what;
        EXPECT_EQ(f.world.time().targetFrameRate, c.fps30 ? 30 : 60) << what;
    }
}

TEST(TutorialTest, ClosingShowsTheStartScreenStoresDoneAndStartsTheBanner) {
    MenuFixture f;
    // A stored 0, not an absent key, so the start screen begins hidden and its appearance after
    // CloseTut can only come from the closing.
    f.plain.values["TutieDone"] = 0;
    f.load();
    // click() returns false when the button cannot be reached, which makes it usable as a check
    // that something covers the button.
    EXPECT_FALSE(f.click("SoundToggle")) << "the tutorial covers the start screen";
    ASSERT_TRUE(f.click("CloseTut"));
    EXPECT_FALSE(f.shown(f.lm().tutCanvas));
    EXPECT_TRUE(f.shown(f.player().BeginGameCanvas));
    EXPECT_EQ(f.stored(keys::TutieDone), 1);

    // The banner routine polls every 0.5 s of game time until the placement is ready.
    f.frames(100);
    EXPECT_FALSE(f.services.ads.bannerShown());
    // Becoming ready shows nothing by itself. The routine notices at its next poll, so game time
    // has to pass before the banner can be expected.
    f.services.ads.setReady(true);
    f.frames(26); // the next poll
    EXPECT_TRUE(f.services.ads.bannerShown());
    EXPECT_EQ(f.services.ads.bannerPlacement(), "banner");

    // After a restart the tutorial stays away and the banner comes at once.
    f.lm().RestartGame();
    // One frame is enough this time, with no wait for a poll, because the placement is still ready
    // from before the restart.
    f.frame();
    EXPECT_FALSE(f.shown(f.lm().tutCanvas));
    // The services outlive the restart, so the count covers both launches: one show after the poll
    // and one after RestartGame.
    EXPECT_EQ(f.services.ads.bannerShows(), 2);
}

TEST(SettingsTest, TogglesFollowTheStoredValue) {
    MenuFixture f;
    f.plain.values["TutieDone"] = 1;
    f.load();
    LevelManager& lm = f.lm();

    // Nothing is stored for sound yet and an absent value counts as on, so the first press stores
    // 1 (off) and the second goes back to 0.
    ASSERT_TRUE(f.click("SoundToggle"));
    EXPECT_EQ(f.stored(keys::SoundOffSettings), 1);
    EXPECT_TRUE(f.shown(lm.SoundOffImg));
    EXPECT_FALSE(f.shown(lm.SoundOnImg));
    EXPECT_FALSE(f.shown(lm.MusicGO));
    ASSERT_TRUE(f.click("SoundToggle"));
    EXPECT_EQ(f.stored(keys::SoundOffSettings), 0);
    EXPECT_TRUE(f.shown(lm.MusicGO));

    // The expected values double as the press order: the first press turns notifications off (1),
    // the second turns them on again (0).
    for (int expected : {1, 0}) {
        ASSERT_TRUE(f.click("NotifToggle"));
        EXPECT_EQ(f.stored(keys::NotifOffSettings), expected);
        EXPECT_EQ(f.shown(lm.NotifOffImg), expected == 1);
        EXPECT_TRUE(f.shown(lm.NotifOnImg));
    }

    ASSERT_TRUE(f.click("FPSToggle"));
    EXPECT_EQ(f.stored(keys::FPS30), 1);
    EXPECT_EQ(lm.FpsText->text, "30FPS");
    EXPECT_EQ(f.world.time().targetFrameRate, 30);
    ASSERT_TRUE(f.click("FPSToggle"));
    EXPECT_EQ(f.stored(keys::FPS30), 0);
    EXPECT_EQ(lm.FpsText->text, "60FPS");
    EXPECT_EQ(f.world.time().targetFrameRate, 60);

    // The stored value, not the images, decides: an edited 5 reads as off.
    f.plain.values["SoundOffSettings"] = 5;
    // The images show sound as on here, since the last press stored 0. A toggle that went by them
    // would store 1; going by the stored 5, which is non-zero and so off, it stores 0.
    ASSERT_TRUE(f.click("SoundToggle"));
    EXPECT_EQ(f.stored(keys::SoundOffSettings), 0);
}

TEST(ShareAndRateTest, ShareSendsTheListingAndRateOpensTheStoreLink) {
    MenuFixture f;
    f.plain.values["TutieDone"] = 1;
    f.load();
    ASSERT_TRUE(f.click("ShareText"));
    // The size is asserted because the lines below index the first share, which must exist.
    ASSERT_EQ(f.services.links.shares().size(), 1u);
    EXPECT_EQ(f.services.links.shares()[0].type, "text/plain");
    EXPECT_EQ(f.services.links.shares()[0].subject, "Zelk Drift");
    EXPECT_EQ(f.services.links.shares()[0].text,
              "Yo! I can't stop playing this game! Check it out now!\n"
              "https://play.example.com/store/apps/details?id=com.zelk.drift");
    ASSERT_TRUE(f.click("RateUs"));
    EXPECT_EQ(f.services.links.opened(),
              std::vector<std::string>{"market://details?id=com.zelk.drift"});
}

// Once a server holds the best run, Share links the page that plays it; a server address the
// link cannot carry leaves Share as it was.
TEST(ShareAndRateTest, AStoredBestRunIsSharedAsALinkThatPlaysIt) {
    MenuFixture f;
    f.settings.pageAddress = "https://play.example.com/zelk/";
    f.plain.values["TutieDone"] = 1;
    f.load();
    // The 42 returns as run=42 in the link and the 37 as the score in the text. The name appears
    // nowhere in the expected message.
    f.services.gameServices.setSharedRun(
        SharedRun{"https://scores.example.com:8443", 42, 37, "Ada", true});
    ASSERT_TRUE(f.click("ShareText"));
    f.services.gameServices.setSharedRun(SharedRun{"javascript:alert(1)", 42, 37, "Ada", true});
    ASSERT_TRUE(f.click("ShareText"));
    const auto& shares = f.services.links.shares();
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0].subject, "Zelk Drift");
    // The server address is percent-encoded so that it stays one query value: "://" becomes
    // %3A%2F%2F and ":8443" becomes %3A8443.
    EXPECT_EQ(
        shares[0].text,
        "Yo! I scored 37 in Zelk Drift! Watch it, then beat it on the same track:\n"
        "https://play.example.com/zelk/?run=42&server=https%3A%2F%2Fscores.example.com%3A8443\n"
        "https://play.example.com/store/apps/details?id=com.zelk.drift");
    EXPECT_EQ(shares[1].text, "Yo! I can't stop playing this game! Check it out now!\n"
                              "https://play.example.com/store/apps/details?id=com.zelk.drift");
}

TEST(ShareAndRateTest, AnUnusablePackageSettingOpensNothing) {
    MenuFixture f;
    // The & would end the id and add a second query parameter to the link, so the whole setting is
    // refused instead of being cut short.
    f.settings.packageId = "com.zelk&evil=1";
    f.plain.values["TutieDone"] = 1;
    f.load();
    // The button still takes the press; the refusal shows in the empty list of opened links.
    ASSERT_TRUE(f.click("RateUs"));
    EXPECT_TRUE(f.services.links.opened().empty());
    ASSERT_TRUE(f.click("ShareText"));
    EXPECT_EQ(f.services.links.shares()[0].text.find("evil"), std::string::npos);
    EXPECT_NE(f.world.log().lines().back().find("package identifier"), std::string::npos);
}

TEST(GameServicesButtonsTest, LeaderboardSignsInFirstAndAchievementsNeedASignIn) {
    MenuFixture f;
    f.plain.values["TutieDone"] = 1;
    f.load();
    // Counted after load() so that the check below measures just the two presses, whatever
    // start-up did.
    const int signIns = f.services.gameServices.interactiveSignIns();
    ASSERT_TRUE(f.click("ShowLeaderBoard"));
    ASSERT_TRUE(f.click("OnAchievementClick"));
    // Exactly one more attempt: the leaderboard button asks for a sign-in, while the achievements
    // button does nothing without one.
    EXPECT_EQ(f.services.gameServices.interactiveSignIns(), signIns + 1);
    EXPECT_TRUE(f.services.gameServices.screensOpened().empty());

    f.services.gameServices.setSignInOutcome(true);
    ASSERT_TRUE(f.click("ShowLeaderBoard")); // signs in; the next press opens the board
    f.frame();
    ASSERT_TRUE(f.click("ShowLeaderBoard"));
    ASSERT_TRUE(f.click("OnAchievementClick"));
    // A single leaderboard entry proves that the press which signed in did not open the board as
    // well.
    EXPECT_EQ(f.services.gameServices.screensOpened(),
              (std::vector<std::string>{"leaderboard CgkIleaderboard001", "achievements"}));
}

} // namespace
} // namespace zelk::testing
