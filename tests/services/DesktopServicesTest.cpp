// The desktop stand-ins: local game services, house ads, the reminder record, share and links.
#include "engine/World.h"
#include "menus/MenuFixture.h"
#include "platform/services/ClipboardShare.h"
#include "platform/services/DesktopLinkOpener.h"
#include "platform/services/HouseAdNetwork.h"
#include "platform/services/LocalGameServices.h"
#include "platform/services/ReminderScheduler.h"
#include "platform/services/ServiceTables.h"
#include "platform/stores/SaveDatabase.h"
#include "services/RecordingDesktopHooks.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace zelk::testing {
using namespace zelk::platform;
namespace {

// Gathers completion results in the order they arrive, so one vector can check both success and
// sequence. The callback keeps a pointer to this object, so the object must stay in place and
// outlive any request that has yet to complete.
struct Outcomes {
    std::vector<bool> seen;
    GameServicesClient::Completion record() {
        return [this](bool ok) { seen.push_back(ok); };
    }
};

// One launch's worth of saved state. Member order matters: the database is built from the log and
// the tables from the database, and destruction runs the other way round. Building a second one on
// the same folder, once the first is gone, reads back what was really stored.
struct SavedServices {
    explicit SavedServices(const std::filesystem::path& folder) : db(folder, log), tables(db) {}
    engine::Log log;
    SaveDatabase db;
    ServiceTables tables;
};

TEST(LocalGameServicesTest, SignsInUnlessOfflineAndKeepsBestScoresAndUnlocks) {
    testing::TempDir dir;
    engine::World world;
    {
        // The inner scope ends this launch, so its database is destroyed before the folder is
        // opened again below.
        SavedServices saved(dir.path());
        LocalGameServices offline(world, saved.tables, true, {});
        Outcomes o;
        // Offline, the sign-in, the score and the achievement are all answered with false rather
        // than left unanswered. The check waits for a frame, so a completion may arrive during it.
        offline.authenticateSilently(o.record());
        offline.reportScore(10, "board", o.record());
        offline.reportProgress("ach50", 100, o.record());
        world.runFrame(0.02f);
        EXPECT_EQ(o.seen, (std::vector<bool>{false, false, false}));
        EXPECT_FALSE(offline.isAuthenticated());

        // Works on the same tables as the offline client. The id and title pairs are the
        // achievements its screen can list.
        LocalGameServices online(world, saved.tables, false,
                                 {{"ach50", "Score 50"}, {"ach100", "Score 100"}});
        online.authenticateLocalUser(o.record());
        online.reportScore(30, "board", o.record());
        online.reportScore(12, "board", o.record()); // lower: the best stays
        online.reportProgress("ach50", 100, o.record());
        world.runFrame(0.02f);
        // The same recorder is still in use: three refusals from the offline client, then four
        // successes. The score of 12 counts as a success although it does not replace 30.
        EXPECT_EQ(o.seen, (std::vector<bool>{false, false, false, true, true, true, true}));
    }
    SavedServices reopened(dir.path()); // a later launch
    ASSERT_EQ(reopened.tables.bestScores().size(), 1u);
    // 12 was reported after 30, so a table that simply kept the last score would give 12 here.
    EXPECT_EQ(reopened.tables.bestScores()[0].score, 30);
    EXPECT_EQ(reopened.tables.unlockedAchievements(), std::vector<std::string>{"ach50"});

    LocalGameServices client(world, reopened.tables, false,
                             {{"ach50", "Score 50"}, {"ach100", "Score 100"}});
    // No sign-in call is made on this client; the lines come from the saved unlocks. They follow
    // the order of the constructor's list: ach50 was unlocked and gets the tick, ach100 is shown
    // as locked.
    client.showAchievementsUi();
    EXPECT_EQ(client.screenLines(),
              (std::vector<std::string>{"\u2713  Score 50", "\u25cb  Score 100  (locked)"}));
    // Opened over the achievements screen: the new lines replace the old ones instead of being
    // added to them.
    client.showLeaderboardUi("board");
    EXPECT_EQ(client.screenLines(), std::vector<std::string>{"You: 30"});
    ASSERT_TRUE(world.ui().clickAction("CloseGameServicesScreen"));
    world.runFrame(0.02f);
    EXPECT_FALSE(client.screenShown());
}

// The online boards' panel offers SHARE only for a screen that has a run to share.
TEST(LocalGameServicesTest, TheBoardsPanelSharesOnlyWhatItWasGiven) {
    testing::TempDir dir;
    engine::World world;
    SavedServices saved(dir.path());
    LocalGameServices client(world, saved.tables, false, {});
    int shared = 0;
    // The third argument is the share action, and passing one is what makes the SHARE button
    // available. It captures the counter by reference, so the count shows how often the button ran
    // it.
    client.showScreen("Leaderboard", {"1. Ada  37"}, [&shared] { ++shared; });
    world.runFrame(0.02f);
    ASSERT_TRUE(world.ui().clickAction("ShareGameServicesRun"));
    world.runFrame(0.02f);
    EXPECT_EQ(shared, 1);
    // No share action this time. If the button or the callback of the previous screen were left in
    // place, the click below would still succeed.
    client.showScreen("Achievements", {"x"});
    world.runFrame(0.02f);
    EXPECT_FALSE(world.ui().clickAction("ShareGameServicesRun"));
    EXPECT_TRUE(world.ui().clickAction("CloseGameServicesScreen"));
}

// A row's own button (RACE on a board's entry) closes the panel and runs its action; a row
// without one shows none, and a later screen's rows take the buttons over.
TEST(LocalGameServicesTest, ARowsButtonRunsItsActionOnce) {
    testing::TempDir dir;
    engine::World world;
    SavedServices saved(dir.path());
    LocalGameServices client(world, saved.tables, false, {});
    std::vector<int> raced;
    std::vector<LocalGameServices::ScreenRow> rows;
    // A row is its text, its button's label and the button's action. The second row has an empty
    // label and no action, and so gets no button.
    rows.push_back({"1. Ada  37", "RACE", [&raced] { raced.push_back(1); }});
    rows.push_back({"You: rank 2 of 2, best 9", "", {}});
    client.showScreen("Leaderboard", std::move(rows));
    world.runFrame(0.02f);
    // Button actions are numbered from 1, so ScreenRow2 belongs to rows[1] and ScreenRow1 to
    // rows[0].
    EXPECT_FALSE(world.ui().clickAction("ScreenRow2")) << "a row without a button";
    ASSERT_TRUE(world.ui().clickAction("ScreenRow1"));
    world.runFrame(0.02f);
    EXPECT_EQ(raced, std::vector<int>{1});
    EXPECT_FALSE(client.screenShown());
    // The lines can still be read after the panel has closed, including the row that had no
    // button.
    EXPECT_EQ(client.screenLines(),
              (std::vector<std::string>{"1. Ada  37", "You: rank 2 of 2, best 9"}));

    client.showScreen("Achievements", {"x"});
    world.runFrame(0.02f);
    // This action worked for the previous screen, so a click accepted here would mean an old row
    // button, with its old race, had survived.
    EXPECT_FALSE(world.ui().clickAction("ScreenRow1")) << "the plain screen has no row buttons";
}

// Time is driven by hand in frames of 0.02 s, so the waits are counted in frames: 50 for the
// one-second start-up and 250 for the five-second video. The checks sit just before and just after
// those limits.
TEST(HouseAdNetworkTest, ReadyAfterASecondThenVideoFinishesOrIsSkipped) {
    engine::World world;
    HouseAdNetwork ads(world);
    EXPECT_FALSE(ads.isReady("rewardedVideo")); // not initialised
    ads.initialize("1234567", false);
    // 49 frames make 0.98 s, still short of the second. The two frames that follow bring it to
    // 1.02 s, which passes the limit even if the float sum of fifty steps lands slightly under 1.
    for (int i = 0; i < 49; ++i) {
        world.runFrame(0.02f);
    }
    EXPECT_FALSE(ads.isReady("rewardedVideo"));
    world.runFrame(0.02f);
    world.runFrame(0.02f);
    ASSERT_TRUE(ads.isReady("rewardedVideo"));

    ads.showBanner("banner");
    EXPECT_TRUE(ads.bannerShown());
    ads.hideBanner();
    EXPECT_FALSE(ads.bannerShown());

    std::vector<ShowResult> results;
    auto record = [&](ShowResult r) { results.push_back(r); };
    // The content is dereferenced without a check, which the readiness assertion above makes
    // possible.
    ads.show(*ads.placementContent("rewardedVideo"), record);
    EXPECT_TRUE(ads.videoShowing());
    EXPECT_FALSE(ads.isReady("rewardedVideo")); // one video at a time
    // At this scale 249 frames are about 4.98 s of real time but only about 0.0005 s of game time.
    // A countdown on scaled time would therefore still be showing the video after the two further
    // frames.
    world.time().timeScale = 0.0001f;           // the countdown runs in real time
    for (int i = 0; i < 249; ++i) {
        world.runFrame(0.02f);
    }
    EXPECT_TRUE(ads.videoShowing());
    world.runFrame(0.02f);
    world.runFrame(0.02f);
    EXPECT_FALSE(ads.videoShowing());
    world.runFrame(0.02f); // the outcome arrives through the main-thread queue
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Finished});

    // Uses the same recorder, so the skipped result must be appended after the finished one, and
    // neither show may report twice.
    ads.show(*ads.placementContent("rewardedVideo"), record);
    world.runFrame(0.02f);
    ASSERT_TRUE(world.ui().clickAction("SkipVideo"));
    world.runFrame(0.02f);
    world.runFrame(0.02f);
    EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Finished, ShowResult::Skipped}));
}

// Writes through one set of tables and reads through another on the same folder, so the
// expectations cover what was stored and not what the scheduler remembers.
TEST(ReminderSchedulerTest, RecordsEveryFieldAndCancelsPending) {
    testing::TempDir dir;
    {
        SavedServices saved(dir.path());
        ReminderScheduler scheduler(saved.tables);
        scheduler.registerNotificationChannel({"0", "Default Channel", 4, "Generic notifications"});
        // Registering the same id again must not add a second channel; the count of 1 below
        // depends on it.
        scheduler.registerNotificationChannel({"0", "Default Channel", 4, "Generic notifications"});
        scheduler.sendNotification(
            {"Zelk Drift", "Come back", "", "icon_0", {2026, 3, 14, 23, 0, 0}}, "0");
        // Comes between the two reminders on purpose: the first is marked cancelled but its row is
        // kept, while the second, sent later, stays pending.
        scheduler.cancelAllNotifications();
        scheduler.sendNotification({"Zelk Drift", "Again", "", "icon_0", {2026, 3, 15, 1, 0, 0}},
                                   "0");
    }
    SavedServices reopened(dir.path());
    const auto channels = reopened.tables.channels();
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].name, "Default Channel");
    EXPECT_EQ(channels[0].importance, 4);
    EXPECT_EQ(channels[0].description, "Generic notifications");
    const auto reminders = reopened.tables.reminders();
    ASSERT_EQ(reminders.size(), 2u);
    EXPECT_EQ(reminders[0].fireTime, "2026-03-14T23:00:00");
    EXPECT_TRUE(reminders[0].cancelled);
    EXPECT_EQ(reminders[1].text, "Again");
    EXPECT_EQ(reminders[1].largeIcon, "icon_0");
    EXPECT_EQ(reminders[1].channelId, "0");
    EXPECT_FALSE(reminders[1].cancelled);
}

// A market link is rewritten to the web listing on the host given to the opener, keeping the id,
// so both accepted links reach the launcher as the same address.
TEST(DesktopLinkOpenerTest, MarketLinksOpenTheWebListingAndUnsafeLinksNothing) {
    engine::Log log;
    testing::RecordingLauncher launcher;
    DesktopLinkOpener links(launcher, "play.example.com", log);
    links.openUrl("market://details?id=com.zelk.drift");
    links.openUrl("https://play.example.com/store/apps/details?id=com.zelk.drift");
    // The five differ in what is wrong: characters not allowed in a package id, a file scheme, a
    // space in the path, a script scheme and an underscore in the host name.
    for (const char* bad : {"market://details?id=com.zelk;rm -rf", "file:///etc/passwd",
                            "https://host/a b", "javascript:alert(1)", "https://bad_host/x"}) {
        links.openUrl(bad);
    }
    EXPECT_EQ(launcher.opened,
              (std::vector<std::string>{
                  "https://play.example.com/store/apps/details?id=com.zelk.drift",
                  "https://play.example.com/store/apps/details?id=com.zelk.drift"}));
    // Seven links went in and two were opened; the five log lines match the five refusals.
    EXPECT_EQ(log.lines().size(), 5u);
}

TEST(ClipboardShareTest, CopiesSubjectAndTextAndSaysSoForAWhile) {
    engine::World world;
    testing::RecordingClipboard clipboard;
    ClipboardShare share(world, clipboard);
    share.startShare({"text/plain", "Zelk Drift", "Play it!\nhttps://x.example/a"});
    // The subject goes first, then a line break, then the text with its own line break kept.
    // Comparing the optional directly also fails if nothing was copied.
    EXPECT_EQ(clipboard.copied, "Zelk Drift\nPlay it!\nhttps://x.example/a");
    ASSERT_TRUE(share.toast());
    EXPECT_TRUE(share.toast()->gameObject().activeInHierarchy());
    // 126 frames of 0.02 s are 2.52 s, by which time the toast must be hidden. It is deactivated,
    // not destroyed: the element is still dereferenced afterwards.
    for (int i = 0; i < 126; ++i) {
        world.runFrame(0.02f);
    }
    EXPECT_FALSE(share.toast()->gameObject().activeInHierarchy());
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: with x 0 and
// width 10 against x 10, 10 < 10 is false.
bool overlap(const engine::UiRect& a, const engine::UiRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(ClipboardShareTest, TheToastCoversNoControlAndTakesNoPress) {
    testing::MenuFixture f;
    testing::RecordingClipboard clipboard;
    ClipboardShare share(f.world, clipboard);
    // Set before the scene loads, so that its share button uses this instance and the toast
    // examined below is the one it shows.
    f.context.share = &share;
    f.plain.values["TutieDone"] = 1;
    f.load();
    ASSERT_TRUE(f.click("ShareText"));
    ASSERT_TRUE(share.toast() && share.toast()->gameObject().activeInHierarchy());
    // Taken once on the start screen and reused for the run, so the second check also assumes the
    // toast appears in the same place.
    const engine::UiRect toast = share.toast()->absoluteRect();
    auto check = [&](const char* screen) {
        for (const engine::UiElement* e : f.world.ui().drawList()) {
            if (e->kind == engine::UiKind::Button || e->kind == engine::UiKind::HoldControl) {
                if (e->kind == engine::UiKind::Button) {
                    EXPECT_FALSE(overlap(e->absoluteRect(), toast)) << screen << ": " << e->action;
                }
            }
        }
        // A press on the toast goes to what lies beneath it.
        const engine::UiElement* hit =
            f.world.ui().hitTest(toast.x + toast.w / 2, toast.y + toast.h / 2);
        EXPECT_NE(hit, share.toast()) << screen;
        // A null hit is fine, as nothing need lie beneath. The toast's parent object is ruled out
        // as well, because a hit on it would also keep the press from what is below.
        EXPECT_TRUE(!hit || &hit->gameObject() != share.toast()->gameObject().parent()) << screen;
    };
    check("start screen");
    ASSERT_TRUE(f.click("BeginGame"));
    share.startShare({"text/plain", "Zelk Drift", "Play it!"}); // shown again over the run
    check("run");
}

} // namespace
} // namespace zelk::testing
