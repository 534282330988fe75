// The game scene on the desktop stand-ins, as a windowed launch runs it (without the window).
#include "menus/MenuFixture.h"
#include "platform/services/DesktopServices.h"
#include "platform/stores/SaveDatabase.h"
#include "services/RecordingDesktopHooks.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace zelk::testing {
using namespace zelk::platform;
namespace {

// Loads the game scene on the desktop services and checks what menu clicks leave in the tables,
// the clipboard and the launcher. The constructor attaches the services first and then sets the
// fixture's clock, so that the settable clock is the one in force when the scene loads. Three
// frames run before a test begins, which gives the start-up sign-in time to finish.
struct DesktopLaunch : zelk::testing::MenuFixture {
    explicit DesktopLaunch(bool offline)
        : db(dir.path(), log), desktop(world, db, settings, clipboard, launcher, offline) {
        desktop.attach(context);
        context.clock = &services.clock; // a set time, not the machine's
        load();
        frames(3);
    }
    // The order matters: db needs dir and log, and desktop needs db and both recorders.
    // Destruction runs the other way, so the database goes before its folder.
    zelk::testing::TempDir dir;
    engine::Log log;
    SaveDatabase db;
    zelk::testing::RecordingClipboard clipboard;
    zelk::testing::RecordingLauncher launcher;
    DesktopServices desktop;
};

TEST(DesktopLaunchTest, TheLocalProfileSignsInAndTheMenusReachEveryService) {
    DesktopLaunch f(false);
    EXPECT_EQ(f.stored(keys::FirstTimeLogin), 1);
    // Signing in alone already leaves one best score, of 0.
    ASSERT_EQ(f.desktop.tables.bestScores().size(), 1u);
    EXPECT_EQ(f.desktop.tables.bestScores()[0].score, 0);

    ASSERT_TRUE(f.click("CloseTut"));
    f.frames(60); // the house ads are ready a second after start-up
    EXPECT_TRUE(f.desktop.ads.bannerShown());

    ASSERT_TRUE(f.click("ShareText"));
    ASSERT_TRUE(f.clipboard.copied);
    EXPECT_NE(f.clipboard.copied->find("Zelk Drift\nYo!"), std::string::npos);
    ASSERT_TRUE(f.click("RateUs"));
    EXPECT_EQ(
        f.launcher.opened,
        std::vector<std::string>{"https://play.example.com/store/apps/details?id=com.zelk.drift"});

    ASSERT_TRUE(f.click("OnAchievementClick"));
    EXPECT_TRUE(f.desktop.gameServices.screenShown());
    EXPECT_EQ(f.desktop.gameServices.screenLines().size(), 4u);
    EXPECT_FALSE(f.click("RateUs")) << "the screen covers the game";
    // The screen must be closed first, or it would block the next click as it just blocked RateUs.
    ASSERT_TRUE(f.click("CloseGameServicesScreen"));

    // The rewarded video plays 5 s and pays.
    ASSERT_TRUE(f.click("ShowRewardingAd"));
    EXPECT_TRUE(f.desktop.ads.videoShowing());
    f.frames(255);
    EXPECT_EQ(f.player().CoinCount, 200);

    f.services.clock.set({2026, 3, 14, 20, 0, 0});
    f.world.appPause(true);
    const auto reminders = f.desktop.tables.reminders();
    // back() on an empty vector is undefined, hence the assert.
    ASSERT_FALSE(reminders.empty());
    EXPECT_EQ(reminders.back().title, "Zelk Drift");
    EXPECT_EQ(reminders.back().fireTime, "2026-03-14T23:00:00");
    EXPECT_FALSE(reminders.back().cancelled);
}

// The house banner lies over the bottom of the screen. In a run a press there is a press of
// the hold control (a stop, and energy spent); outside runs the banner takes the press and
// nothing beneath it is reached.
TEST(DesktopLaunchTest, APressOnTheBannerInARunIsAPressOfTheHoldControl) {
    DesktopLaunch f(false);
    ASSERT_TRUE(f.click("CloseTut"));
    f.frames(60);
    ASSERT_TRUE(f.desktop.ads.bannerShown());
    const float x = 540, y = engine::referenceHeight - 75; // the middle of the banner
    ASSERT_NE(f.world.ui().hitTest(x, y), nullptr);
    EXPECT_EQ(f.world.ui().hitTest(x, y)->kind, engine::UiKind::Image) << "outside a run";

    ASSERT_TRUE(f.click("BeginGame"));
    f.frames(60);
    ASSERT_TRUE(f.desktop.ads.bannerShown());
    PlayerController& p = f.player();
    ASSERT_TRUE(p.beginGame && p.ContinueMovement);
    const float energy = p.energy();
    f.world.ui().pointerDown(0, x, y);
    f.frames(5);
    EXPECT_TRUE(p.holdingDown);
    EXPECT_FALSE(p.ContinueMovement) << "the hold stops the cube";
    EXPECT_LT(p.energy(), energy);
    f.world.ui().pointerUp(0, x, y);
    f.frame();
    EXPECT_FALSE(p.holdingDown);
    EXPECT_TRUE(p.ContinueMovement);
}

// The rewarded video covers the whole screen: the share toast shown just before is beneath it.
TEST(DesktopLaunchTest, TheShareToastIsDrawnBeneathTheRewardedVideo) {
    DesktopLaunch f(false);
    ASSERT_TRUE(f.click("CloseTut"));
    f.frames(60);
    ASSERT_TRUE(f.click("ShareText"));
    ASSERT_TRUE(f.click("ShowRewardingAd"));
    ASSERT_TRUE(f.desktop.ads.videoShowing());
    int toast = -1, video = -1, n = 0;
    for (const engine::UiElement* e : f.world.ui().drawList()) {
        const std::string& name = e->gameObject().name();
        toast = name == "ShareToast" ? n : toast;
        video = name == "HouseVideoCover" ? n : video;
        ++n;
    }
    ASSERT_GE(toast, 0) << "the toast is still up";
    ASSERT_GE(video, 0);
    EXPECT_LT(toast, video);
}

TEST(DesktopLaunchTest, OfflineNeverSignsIn) {
    DesktopLaunch f(true);
    // The same three frames have run, yet neither the login mark nor a score was stored.
    EXPECT_EQ(f.stored(keys::FirstTimeLogin), 0);
    EXPECT_TRUE(f.desktop.tables.bestScores().empty());
}

} // namespace
} // namespace zelk::testing
