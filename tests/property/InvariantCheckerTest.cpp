// Each invariant trips on the fault it is there for, and names it; a sound game trips none.

#include "game/run/PlayerController.h"
#include "game/track/PlatformManager.h"
#include "game/track/PlatformPooler.h"
#include "property/PropertyGame.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace zelk::testing {
namespace {

using testing::PropertyGame;

TEST(InvariantChecker, EachFaultIsReportedByName) {
    // `apply` writes the fault straight into a running game, and `report` is a part of the message
    // that the checker must then give. `fault` only labels the case in a failure.
    struct Case {
        const char* fault;
        std::function<void(PropertyGame&)> apply;
        const char* report;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"two headings", [](PropertyGame& g) { g.player().forwardingZMode = true; },
         "the player has 2 heading flags set"},
        {"no generator heading",
         [](PropertyGame& g) { g.player().thePlatformManager->forwardXMode = false; },
         "the generator has 0 heading flags set"},
        {"energy out of range", [](PropertyGame& g) { g.player().EnergySlider->maxValue = -1; },
         "outside the bar's range"},
        {"NaN placement",
         [nan](PropertyGame& g) {
             g.player().jibunXform->setLocalPosition({nan, 0, 0});
         },
         "object Player has a placement that is not finite"},
        {"NaN angles of an idle pool copy, written while it is switched off",
         [nan](PropertyGame& g) {
             // The checker has to look at switched-off copies too, so the fault goes into the
             // first idle one and the loop stops there. Finding none fails the case, since nothing
             // would have been tested.
             PlatformPooler& pool = *g.player().thePlatformManager->theSpikePlatformPooler;
             for (engine::GameObject* copy : pool.pooledObjects) {
                 if (!copy->activeInHierarchy()) {
                     copy->setLocalEulerAngles({0, nan, 0});
                     return;
                 }
             }
             FAIL() << "no idle copy";
         },
         "has a placement that is not finite: position"},
        {"infinite velocity",
         [](PropertyGame& g) {
             g.player().jibunRB->velocity.z = std::numeric_limits<float>::infinity();
         },
         "object Player has a velocity that is not finite"},
        {"track too long",
         [](PropertyGame& g) {
             PlatformManager& m = *g.player().thePlatformManager;
             // One more than is allowed: the expected report shows a ForLoopMax of 12, so this
             // gives 14 where 13 is the most.
             m.totalPlatformNombor = m.ForLoopMax + 2;
         },
         "totalPlatformNombor 14 is above ForLoopMax + 1 = 13"},
        {"time scale", [](PropertyGame& g) { g.world.time().timeScale = 0.05f; },
         "time scale 0.05 is none of"},
        {"pool growth",
         [](PropertyGame& g) {
             PlatformPooler& pool = *g.player().thePlatformManager->theSpikePlatformPooler;
             // Reaches 129, one past the limit of 128, by repeating the pointer to the first copy;
             // no new objects are made.
             pool.pooledObjects.resize(129, pool.pooledObjects.front());
         },
         "pool SpikePlatformPooler has made 129 copies, more than 128"},
        {"negative balance", [](PropertyGame& g) { g.player().CoinCount = -1; },
         "the coin balance is negative: -1"},
        {"unsaved balance", [](PropertyGame& g) { g.reloadWithBalanceOffBy(5); },
         "before the run the game's coin balance is 5"},
        {"best score falls",
         [](PropertyGame& g) {
             // Both writes go through the checked store, which has to see the 50 before the 49 can
             // count as a fall.
             g.checked.SetInt("HighScore", 50);
             g.checked.SetInt("HighScore", 49);
         },
         "the stored best score fell from 50 to 49"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // A fresh game for each case, so one fault cannot be reported in the place of another.
        PropertyGame game(3);
        ASSERT_TRUE(game.run("frames 60"));
        game.checker.check();
        // The game must be sound before the fault goes in, or the violation found later could have
        // another cause. A failing ASSERT here ends the whole test, not just this case.
        ASSERT_TRUE(game.checker.ok()) << game.checker.violation()->what;
        c.apply(game);
        game.checker.check();
        ASSERT_FALSE(game.checker.ok());
        EXPECT_NE(game.checker.violation()->what.find(c.report), std::string::npos)
            << game.checker.violation()->what;
        // No frame runs between the fault and the check, so the violation must carry the current
        // frame number.
        EXPECT_EQ(game.checker.violation()->frame, game.world.time().frameCount);
    }
}

} // namespace
} // namespace zelk::testing
