/*
 * Drives the sign-in manager against a scripted client and in-memory stores, checking what it asks
 * of the client and what it writes to preferences and the log. Loading the scene builds a manager,
 * and the frames that follow let its start-up sign-in and the client's completions run. The
 * sign-in outcome and any saved values must therefore be set before the load they are meant to
 * affect. The client, the stores and the world live for the whole test, so a second load meets the
 * state left by the first.
 */
#include "game/services/GooglePlayManager.h"

#include "engine/World.h"
#include "game/run/PreferenceKeys.h"
#include "game/services/GPGSIds.h"
#include "platform/scripted/ScriptedGameServices.h"
#include "platform/stores/MemoryPreferenceStores.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

class GooglePlayManagerTest : public ::testing::Test {
protected:
    // The client is built on the world's main-thread queue, so the world has to be declared before
    // it. The scene function runs again on each load and creates another tagged manager, wired to
    // the same client and stores; the ids are copied into it at that moment.
    GooglePlayManagerTest() : client(world.mainThread()) {
        ids.leaderboard_zelk_drift_high_score = "CgkI0000leaderbrd1";
        ids.achievement_achieve_high_score_50 = "CgkI000achieve0050";
        world.registerScene("Game", [this](engine::World& w) {
            engine::GameObject& object = w.createObject("GooglePlayManager");
            object.setTag("theGP");
            auto& gp = object.addBehaviour<GooglePlayManager>();
            gp.client = &client;
            gp.plainStore = &plain;
            gp.encryptedStore = &encrypted;
            gp.ids = ids;
        });
    }

    // Loads the scene and runs a few frames so first frames and completions happen.
    void load() {
        world.loadScene("Game");
        frames(3);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.runFrame(0.02f);
        }
    }
    // Looks the manager up afresh on each call and dereferences the result, so a scene must have
    // been loaded first.
    GooglePlayManager& manager() {
        return *world.findWithTag("theGP")->behaviour<GooglePlayManager>();
    }
    // Counts lines equal to the whole text, not lines containing it.
    long logCount(const std::string& line) {
        const auto& lines = world.log().lines();
        return std::count(lines.begin(), lines.end(), line);
    }

    engine::World world;
    services::ScriptedGameServices client;
    platform::MemoryPlainStore plain;
    platform::MemoryEncryptedStore encrypted;
    GPGSIds ids;
};

// No outcome is scripted, and sign-in then fails. The silent attempt is followed by one
// interactive attempt, and with both refused no score is sent.
TEST_F(GooglePlayManagerTest, FreshInstallWithoutNetworkFallsBackToInteractiveSignIn) {
    load();
    // Reading with at() also requires the key to have been written: a missing one would throw.
    EXPECT_EQ(plain.values.at(std::string(keys::FirstTimeLogin)), 0);
    EXPECT_EQ(client.silentSignIns(), 1);
    EXPECT_EQ(client.interactiveSignIns(), 1);
    EXPECT_TRUE(client.scores().empty());

    manager().ShowLeaderBoard(); // not signed in: starts a sign-in instead
    frames(1);
    EXPECT_EQ(client.interactiveSignIns(), 2);
    manager().OnAchievementClick();
    EXPECT_TRUE(client.screensOpened().empty());
}

// No high score is stored, so the report carries 0. It is still sent, because the first report
// follows the sign-in and not a finished run.
TEST_F(GooglePlayManagerTest, SuccessfulSignInReportsTheBestScoreOrZero) {
    client.setSignInOutcome(true);
    load();
    ASSERT_EQ(client.scores().size(), 1u);
    EXPECT_EQ(client.scores()[0].score, 0);
    EXPECT_EQ(client.scores()[0].leaderboardId, "CgkI0000leaderbrd1");
    EXPECT_EQ(plain.values.at(std::string(keys::FirstTimeLogin)), 1);
    EXPECT_EQ(client.popupGravity(), popupGravityBottom);
    // The result is appended to the message without a space, and the count of 1 shows the
    // completion ran once.
    EXPECT_EQ(logCount("Reported score to leaderboardTrue"), 1);

    manager().ShowLeaderBoard();
    manager().OnAchievementClick();
    EXPECT_EQ(client.screensOpened(),
              (std::vector<std::string>{"leaderboard CgkI0000leaderbrd1", "achievements"}));
}

TEST_F(GooglePlayManagerTest, ReloadKeepsOneInstanceAndReportsAgain) {
    client.setSignInOutcome(true);
    encrypted.values[std::string(keys::HighScore)] = 42;
    load();
    GooglePlayManager* survivor = &manager();
    // Puts the stored flag out of step with the client, which is still signed in. Finding 1 again
    // after the reload proves that something checked the client and wrote the answer back.
    plain.values[std::string(keys::FirstTimeLogin)] = 0;

    load();
    EXPECT_EQ(&manager(), survivor);
    EXPECT_EQ(GooglePlayManager::jibunGO(world), &survivor->gameObject());
    // The second load created another object with this tag; by the end of the frames it must be
    // gone from the world's list.
    const auto holders = std::count_if(world.objects().begin(), world.objects().end(),
                                       [](const auto& o) { return o->compareTag("theGP"); });
    EXPECT_EQ(holders, 1);
    // The arriving copy re-checked the sign-in before it went.
    EXPECT_EQ(plain.values.at(std::string(keys::FirstTimeLogin)), 1);
    // One report from each load, both with the stored 42.
    ASSERT_EQ(client.scores().size(), 2u);
    EXPECT_EQ(client.scores()[1].score, 42);
    EXPECT_EQ(client.silentSignIns(), 1); // the reload found the player signed in
}

// The stored flag still says signed in after the client has signed out. Opening the board has to
// go by the client: it starts an interactive sign-in, the first in this test since the load got in
// silently, and the refusal sets the flag back to 0.
TEST_F(GooglePlayManagerTest, StaleSignInMirrorAsksTheClient) {
    client.setSignInOutcome(true);
    load();
    client.signOut();
    client.setSignInOutcome(false);
    ASSERT_EQ(plain.values.at(std::string(keys::FirstTimeLogin)), 1);

    manager().ShowLeaderBoard();
    frames(1);
    EXPECT_TRUE(client.screensOpened().empty());
    EXPECT_EQ(client.interactiveSignIns(), 1);
    EXPECT_EQ(plain.values.at(std::string(keys::FirstTimeLogin)), 0);
}

// Being signed out does not stop the request from reaching the client; the failure shows only as
// False in the log. After a successful connect the same call logs True.
TEST_F(GooglePlayManagerTest, AchievementsAreReportedSignedOutAndOnlyLogged) {
    load();
    manager().UnlockAchievement(ids.achievement_achieve_high_score_50);
    frames(1);
    ASSERT_EQ(client.achievements().size(), 1u);
    EXPECT_EQ(client.achievements()[0].achievementId, "CgkI000achieve0050");
    EXPECT_EQ(client.achievements()[0].percent, 100.0);
    EXPECT_EQ(logCount("Achievement UnlockedFalse"), 1);

    client.setSignInOutcome(true);
    manager().OnConnectClick();
    // Lets the sign-in complete before the next report, which would otherwise risk being sent
    // while still signed out.
    frames(1);
    manager().UnlockAchievement(ids.achievement_achieve_high_score_50);
    frames(1);
    EXPECT_EQ(logCount("Achievement UnlockedTrue"), 1);
}

} // namespace
} // namespace zelk::testing
