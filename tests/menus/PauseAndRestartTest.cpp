#include "game/services/GooglePlayManager.h"
#include "game/services/NotificationManager.h"
#include "menus/MenuFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelk::testing {
namespace {

using testing::MenuFixture;

struct PauseFixture : MenuFixture {
    PauseFixture() {
        plain.values["TutieDone"] = 1;
        load();
    }
    float timeScale() { return world.time().timeScale; }
    float music() { return player().BGM->volume(); }
};

TEST(PauseTest, PauseThenResumeEasesBackToExactlyOneAndHidesTheWindow) {
    PauseFixture f;
    f.services.ads.setReady(true);
    ASSERT_TRUE(f.click("BeginGame")); // the pause button is on the in-run screen
    f.frames(55);
    ASSERT_TRUE(f.services.ads.bannerShown());
    ASSERT_TRUE(f.click("OpenMenuMastah"));
    LevelManager& lm = f.lm();
    EXPECT_FLOAT_EQ(f.timeScale(), 0.0001f);
    EXPECT_FLOAT_EQ(f.music(), 0.5f);
    EXPECT_TRUE(f.shown(lm.MenuMastah));
    EXPECT_TRUE(f.shown(lm.ResumeGO));
    EXPECT_FALSE(f.shown(lm.RepeatGO));
    EXPECT_TRUE(f.shown(lm.PauseButton));
    EXPECT_TRUE(lm.MenuMastahAnim->enabled());
    EXPECT_EQ(lm.MenuMastahAnim->getFloat("SPEEDO"), 1);
    EXPECT_FALSE(f.services.ads.bannerShown());

    f.frames(23); // 0.5 s of real time after the opening the controller stops
    EXPECT_TRUE(lm.MenuMastahAnim->enabled());
    f.frames(3);
    EXPECT_FALSE(lm.MenuMastahAnim->enabled());
    EXPECT_TRUE(f.shown(lm.MenuMastah));

    ASSERT_TRUE(f.click("CloseMenuMastah"));
    EXPECT_FLOAT_EQ(f.music(), 1);
    EXPECT_EQ(lm.MenuMastahAnim->getFloat("SPEEDO"), -1);
    EXPECT_TRUE(lm.MenuMastahAnim->enabled());
    int frames = 1;
    while (f.timeScale() != 1 && frames < 100) {
        f.frame();
        ++frames;
    }
    EXPECT_EQ(f.timeScale(), 1.0f); // exactly 1, not a little above
    EXPECT_NEAR(frames * 0.02f, 0.6f, 0.05f);
    EXPECT_FALSE(f.shown(lm.MenuMastah));
    EXPECT_FALSE(lm.MenuMastahAnim->enabled());
    f.frames(26);
    EXPECT_TRUE(f.services.ads.bannerShown()); // the resume started the banner routine again
}

TEST(PauseTest, OpeningTwiceLeavesTheSameState) {
    PauseFixture f;
    f.lm().OpenMenuMastah();
    f.frames(10);
    f.lm().OpenMenuMastah();
    EXPECT_FLOAT_EQ(f.timeScale(), 0.0001f);
    EXPECT_TRUE(f.shown(f.lm().MenuMastah));
    f.frames(30);
    EXPECT_FALSE(f.lm().MenuMastahAnim->enabled());
    EXPECT_TRUE(f.shown(f.lm().ResumeGO));
}

TEST(GameOverMenuTest, ShowsOnlyRestartAndHidesThePauseButton) {
    PauseFixture f;
    f.lm().OpenMenuMastahRestarto();
    EXPECT_FALSE(f.shown(f.lm().PauseButton));
    EXPECT_TRUE(f.shown(f.lm().RepeatGO));
    EXPECT_FALSE(f.shown(f.lm().ResumeGO));
    EXPECT_FLOAT_EQ(f.timeScale(), 0.0001f);
    EXPECT_FLOAT_EQ(f.music(), 0.5f);
    EXPECT_FALSE(f.click("OpenMenuMastah"));
    EXPECT_FALSE(f.click("CloseMenuMastah"));
}

TEST(GameOverMenuTest, AResumeRampNeverTakesALaterMenuAway) {
    // A death (or a pause) during the ease back to full speed: the ramp must not raise the
    // time scale under the new menu or hide it.
    for (bool gameOver : {true, false}) {
        PauseFixture f;
        f.lm().OpenMenuMastah();
        f.frames(30);
        f.lm().CloseMenuMastah();
        f.frames(5);
        ASSERT_LT(f.timeScale(), 1);
        if (gameOver) {
            f.lm().OpenMenuMastahRestarto();
        } else {
            f.lm().OpenMenuMastah();
        }
        f.frames(60);
        EXPECT_FLOAT_EQ(f.timeScale(), 0.0001f) << gameOver;
        EXPECT_TRUE(f.shown(f.lm().MenuMastah)) << gameOver;
        EXPECT_TRUE(f.click(gameOver ? "RestartGame" : "CloseMenuMastah")) << gameOver;
    }
}

TEST(RestartTest, StartsAtFullSpeedWithFreshMenusAndTheSameManagers) {
    PauseFixture f;
    auto* gp = f.world.statics().get<GooglePlayManager>();
    auto* nm = f.world.statics().get<NotificationManager>();
    ASSERT_TRUE(gp && nm);
    const auto loads = f.world.sceneLoads();
    f.lm().OpenMenuMastahRestarto();
    ASSERT_TRUE(f.click("RestartGame"));
    EXPECT_EQ(f.world.sceneLoads(), loads + 1);
    EXPECT_EQ(f.timeScale(), 1);
    f.frame();
    EXPECT_TRUE(f.shown(f.lm().PauseButton));
    EXPECT_FALSE(f.shown(f.lm().MenuMastah));
    EXPECT_EQ(f.lm().theGPManager, gp);
    EXPECT_EQ(f.world.statics().get<GooglePlayManager>(), gp);
    EXPECT_EQ(f.world.statics().get<NotificationManager>(), nm);
    int managers = 0;
    for (const auto& object : f.world.objects()) {
        managers += object->behaviour<GooglePlayManager>() != nullptr;
        managers += object->behaviour<NotificationManager>() != nullptr;
    }
    EXPECT_EQ(managers, 2);
}

// The names of the elements a front end would draw now, in draw order.
std::vector<std::string> drawnNow(engine::World& world) {
    std::vector<std::string> names;
    for (const engine::UiElement* e : world.ui().drawList()) {
        names.push_back(e->gameObject().name());
    }
    return names;
}

TEST(RestartTest, TheFirstFrameDrawnAfterARestartIsTheStartScreenAsStartUpLeavesIt) {
    PauseFixture f;
    f.plain.values["BasicZelkEQ4"] = 1; // a skin with a bonus label
    ASSERT_TRUE(f.click("BeginGame"));
    f.lm().OpenMenuMastahRestarto();
    f.frames(30);
    ASSERT_TRUE(f.click("RestartGame")); // the frame that loads the scene, then its drawing
    const std::vector<std::string> firstDrawn = drawnNow(f.world);
    auto count = [&](std::initializer_list<std::string_view> names) {
        int n = 0;
        for (const std::string& drawn : firstDrawn) {
            n += std::find(names.begin(), names.end(), drawn) != names.end();
        }
        return n;
    };
    EXPECT_EQ(count({"TutorialCover"}), 0);
    EXPECT_EQ(count({"SoundOnImg", "SoundOffImg"}), 1);
    EXPECT_EQ(count({"AdditionalChargingTextGO", "AdditionalCoinEffectTextGO"}), 1);
    EXPECT_EQ(count({"StartButton"}), 1);
    f.frame();
    EXPECT_EQ(drawnNow(f.world), firstDrawn);
}

TEST(RestartTest, AReloadBeforeTheFirstFrameStillSignsIn) {
    // The launch-long game-services manager has not had its first frame when the scene
    // reloads: its start-up sign-in must still come, once.
    testing::MenuFixture f;
    f.plain.values["TutieDone"] = 1;
    f.world.loadScene("Game");
    f.world.loadScene("Game");
    f.frames(3);
    EXPECT_EQ(f.services.gameServices.silentSignIns(), 1);
    f.world.loadScene("Game");
    f.frames(3);
    EXPECT_EQ(f.services.gameServices.silentSignIns(), 1); // once per launch, not per load
}

TEST(RestartTest, ReloadsBeforeAFrameLeaveOneOfEachLaunchLongManager) {
    // Loads that follow one another with no frame between them (a restart clicked twice, a
    // console reload): the copy each load brings must go with that load. The reminder's copy
    // is kept across loads before it finds the first one, so it must not be left behind.
    for (int reloads : {1, 2, 3}) {
        PauseFixture f;
        auto* gp = f.world.statics().get<GooglePlayManager>();
        auto* nm = f.world.statics().get<NotificationManager>();
        ASSERT_TRUE(gp && nm);
        for (int i = 0; i < reloads; ++i) {
            ASSERT_TRUE(f.world.loadScene("Game"));
        }
        f.frames(2);
        int gpManagers = 0;
        int nmManagers = 0;
        for (const auto& object : f.world.objects()) {
            gpManagers += object->behaviour<GooglePlayManager>() != nullptr;
            nmManagers += object->behaviour<NotificationManager>() != nullptr;
        }
        EXPECT_EQ(gpManagers, 1) << reloads;
        EXPECT_EQ(nmManagers, 1) << reloads;
        EXPECT_EQ(f.world.statics().get<GooglePlayManager>(), gp) << reloads;
        EXPECT_EQ(f.world.statics().get<NotificationManager>(), nm) << reloads;
        EXPECT_TRUE(gp->gameObject().activeInHierarchy()) << reloads;
        EXPECT_TRUE(nm->gameObject().activeInHierarchy()) << reloads;
        EXPECT_EQ(f.lm().theGPManager, gp) << reloads;
    }
}

} // namespace
} // namespace zelk::testing
