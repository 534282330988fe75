/*
 * Tests the small pieces that sit on platforms and scenery: coins, trigger pieces, timed effects,
 * animation speeds, background cubes and cycling spikes. Most of them draw at random on each
 * enable, so the tests enable a holder many times and check that the count falls within bounds
 * around the expected share. Timed behaviour is checked with steps() of 0.02 s, once just before
 * the deadline and once just after it. References are wired inside world.build, and a holder whose
 * enables are counted starts switched off.
 */
#include "game/pieces/BGCubeManager.h"
#include "game/pieces/BGPlatforms.h"
#include "game/pieces/BasicPlatformJibun.h"
#include "game/pieces/ChangeAnimSpeed.h"
#include "game/pieces/CoinJibun.h"
#include "game/pieces/DisableJibun.h"
#include "game/pieces/DisableTriggerJibun.h"
#include "game/pieces/SpikeCycle.h"
#include "run/PlayerFixture.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

// A piece on `holder` with its visible child, enabled and disabled `n` times.
template <class Piece>
int shownOutOf(int n, PlayerWorld& w, Piece*& piece, engine::GameObject*& visible) {
    engine::GameObject* holder = nullptr;
    // The holder is switched off before the build ends, so the first counted enable finds jibunGO
    // already set.
    w.world.build([&] {
        holder = &w.world.createObject("holder");
        visible = &w.world.createObject("visible", holder);
        piece = &holder->addBehaviour<Piece>();
        piece->jibunGO = visible;
        holder->setActive(false);
    });
    int shown = 0;
    for (int k = 0; k < n; ++k) {
        holder->setActive(true);
        // Adds 1 or 0. activeSelf() reads the child's own flag, so it gives the piece's draw and
        // not the state of the holder.
        shown += visible->activeSelf();
        holder->setActive(false);
    }
    // One more enable, not counted, leaves the holder active for the caller. Its draw may have
    // hidden the child, so callers show it again by hand.
    holder->setActive(true);
    return shown;
}

TEST(Coin, ShowsOnAboutAThirdOfTheLaysAndHidesAQuarterSecondAfterTheTake) {
    PlayerWorld w;
    CoinJibun* coin = nullptr;
    engine::GameObject* visible = nullptr;
    const int shown = shownOutOf(2000, w, coin, visible);
    // The bounds centre on 700 of 2000, a share of 35%. At that share the standard deviation is
    // about 21, so a margin of 80 is nearly four of them.
    EXPECT_GT(shown, 620);
    EXPECT_LT(shown, 780);
    visible->setActive(true);
    engine::GameObject& stranger = w.world.createObject("stranger");
    coin->triggerEnter(stranger);
    coin->triggerEnter(*w.cube);
    // 12 steps are 0.24 s, just under the quarter second; two more make 0.28 s.
    w.steps(12);
    EXPECT_TRUE(visible->activeSelf());
    w.steps(2);
    EXPECT_FALSE(visible->activeSelf());
}

TEST(TriggerPiece, ShowsOnAboutThreeQuartersAndBurstsAFifthOfASecondAfterTheTake) {
    PlayerWorld w;
    DisableTriggerJibun* piece = nullptr;
    engine::GameObject* visible = nullptr;
    engine::GameObject& burst = w.world.createObject("burst");
    const int shown = shownOutOf(2000, w, piece, visible);
    // Centred on 1500 of 2000, a share of 75%.
    EXPECT_GT(shown, 1420);
    EXPECT_LT(shown, 1580);
    piece->ActivationPS = &burst;
    visible->setActive(true);
    piece->triggerEnter(*w.cube);
    // 9 steps are 0.18 s and 11 are 0.22 s, on either side of the fifth of a second.
    w.steps(9);
    EXPECT_TRUE(visible->activeSelf());
    w.steps(2);
    EXPECT_FALSE(visible->activeSelf());
    EXPECT_TRUE(burst.activeSelf());
}

TEST(DisablePiece, SwitchesItsObjectOffASecondAfterEachEnable) {
    PlayerWorld w;
    engine::GameObject* effect = nullptr;
    w.world.build([&] {
        effect = &w.world.createObject("effect");
        // The piece switches off the very object it sits on, so its timer has to start afresh with
        // the next enable.
        effect->addBehaviour<DisableJibun>().jibunGO = effect;
    });
    // The second round proves that the timer is not a one-off. Each round looks at 0.98 s and
    // again at 1.02 s.
    for (int round = 0; round < 2; ++round) {
        effect->setActive(true);
        w.steps(49);
        EXPECT_TRUE(effect->activeSelf());
        w.steps(2);
        EXPECT_FALSE(effect->activeSelf());
    }
}

TEST(ChangeAnimSpeed, EachEnableDrawsAPlaybackSpeedInItsRange) {
    PlayerWorld w;
    engine::GameObject* holder = nullptr;
    ChangeAnimSpeed* piece = nullptr;
    w.world.build([&] {
        holder = &w.world.createObject("holder");
        piece = &holder->addBehaviour<ChangeAnimSpeed>();
        piece->jibunAnim = &holder->addAnimator();
    });
    // Both start outside the range on the wrong side, so the first draw replaces them.
    float low = 2, high = 0;
    for (int k = 0; k < 500; ++k) {
        holder->setActive(false);
        holder->setActive(true);
        EXPECT_EQ(piece->jibunAnim->speed(), piece->randomSpeed);
        low = std::min(low, piece->randomSpeed);
        high = std::max(high, piece->randomSpeed);
    }
    EXPECT_GE(low, 0.75f);
    EXPECT_LE(high, 1.5f);
    // The checks above keep the draws inside 0.75 to 1.5; these two make sure they also reach both
    // ends. With even draws each 0.05 band is a fifteenth of the range, or about 33 of 500.
    EXPECT_LT(low, 0.8f);
    EXPECT_GT(high, 1.45f);
}

TEST(BackgroundCube, ShowsOnAboutOneLayInSixBesideTheHeading) {
    // Each heading gets its own world, so no flag or cube state carries over.
    for (const int heading : {0, 1, 2}) { // +X, +Z, none
        PlayerWorld w;
        w.generator->forwardXMode = heading == 0;
        w.generator->forwardZMode = heading == 1;
        engine::GameObject* platform = nullptr;
        engine::GameObject* cube = nullptr;
        w.world.build([&] {
            platform = &w.world.createObject("platform");
            auto& jibun = platform->addBehaviour<BasicPlatformJibun>();
            engine::GameObject& holder = w.world.createObject("scenery", platform);
            cube = &w.world.createObject("bgcube", &holder);
            auto& manager = holder.addBehaviour<BGCubeManager>();
            manager.theJibunBasic = &jibun;
            manager.cube = cube;
            manager.cubeXform = cube;
            // The scenery holder is a child of the platform, so enabling the platform is what
            // makes the manager draw, as when a platform is laid.
            platform->setActive(false);
        });
        int shown = 0;
        for (int k = 0; k < 2000; ++k) {
            platform->setActive(true);
            if (cube->activeSelf()) {
                ++shown;
                const engine::Vec3 p = cube->localPosition();
                EXPECT_TRUE(p.y >= -0.4f && p.y <= -0.2f);
                // The cube stands to the side of the path: it is offset along z when the run heads
                // along x, and along x otherwise.
                if (heading == 0) {
                    EXPECT_TRUE(p.x == 0 && p.z >= 7 && p.z <= 15);
                } else {
                    EXPECT_TRUE(p.z == 0 && p.x >= 7 && p.x <= 11);
                }
            }
            platform->setActive(false);
        }
        if (heading == 2) {
            EXPECT_EQ(shown, 0);
        } else {
            // One lay in six would be about 333 of 2000, which lies inside these bounds.
            EXPECT_GT(shown, 270);
            EXPECT_LT(shown, 410);
        }
    }
}

TEST(BackgroundSideCubes, ArePlacedInTheSceneOnlyUnderHeadingX) {
    PlayerWorld w;
    engine::GameObject* holder = nullptr;
    BGPlatforms* bg = nullptr;
    std::array<engine::GameObject*, 2> sides{};
    w.world.build([&] {
        engine::GameObject& far = w.world.createObject("far");
        // The parent's offset tells scene positions from local ones: a side cube placed by local
        // position would end up beyond x = 100, not between 2 and 4.
        far.setLocalPosition({100, 0, 100});
        holder = &w.world.createObject("holder", &far);
        bg = &holder->addBehaviour<BGPlatforms>();
        for (auto& side : sides) {
            side = &w.world.createObject("side", &far);
            side->setActive(false);
        }
        bg->SideZelks = sides;
        bg->SideZelksXform = sides;
        holder->setActive(false);
    });
    // The test never assigns the manager, so the piece must have found the generator itself.
    EXPECT_EQ(bg->thePlatformManager, w.generator);
    w.generator->forwardXMode = true;
    int shown = 0;
    for (int k = 0; k < 1000; ++k) {
        holder->setActive(true);
        if (sides[0]->activeSelf()) {
            ++shown;
            const engine::Vec3 a = sides[0]->position(), b = sides[1]->position();
            EXPECT_TRUE(a.x >= 2 && a.x <= 4 && a.y == -6 && a.z >= -10 && a.z <= -5);
            EXPECT_TRUE(b.x >= 3 && b.x <= 5 && b.y == -6 && b.z >= -10 && b.z <= -7);
            EXPECT_NEAR(a.x, bg->tempoVect1.x, 1e-4f);
        }
        holder->setActive(false);
    }
    // Centred on 100 of 1000, about one enable in ten.
    EXPECT_GT(shown, 60);
    EXPECT_LT(shown, 140);
    // Under +Z a low draw leaves them as they were; a high one hides them.
    w.generator->forwardXMode = false;
    w.generator->forwardZMode = true;
    const int draws = 200;
    int kept = 0, hidden = 0;
    for (int k = 0; k < draws; ++k) {
        for (engine::GameObject* side : sides) {
            // Both cubes are shown again before each draw; otherwise one hidden earlier would be
            // counted as hidden by this draw.
            side->setActive(true);
        }
        const engine::Vec3 before = sides[0]->position();
        holder->setActive(true);
        kept += sides[0]->activeSelf() && sides[0]->position() == before;
        hidden += !sides[0]->activeSelf() && !sides[1]->activeSelf();
        holder->setActive(false);
    }
    EXPECT_GT(kept, 0);
    EXPECT_GT(hidden, 0);
    // Every draw must count as kept or as hidden. A cube that moved while shown, or one hidden
    // without the other, counts as neither and leaves the sum below 200.
    EXPECT_EQ(kept + hidden, draws) << "a draw under +Z moved the side cubes";
}

TEST(SpikeCycle, SpikesAreDeadlyOnlyWhileUpAfterATell) {
    PlayerWorld w;
    engine::GameObject* spikes = nullptr;
    SpikeCycle* cycle = nullptr;
    engine::BoxCollider* box = nullptr;
    engine::MeshRenderer* look = nullptr;
    w.world.build([&] {
        spikes = &w.world.createObject("Spikes");
        box = &spikes->addCollider({0.8f, 0.45f, 0.8f});
        look = &spikes->addRenderer();
        cycle = &spikes->addBehaviour<SpikeCycle>();
        cycle->hazard = box;
        cycle->spikes = look;
    });
    w.world.runFrame(0);
    SpikeCycle::Phase last = cycle->phaseAt(w.world.time().now());
    int tells = 0, ups = 0;
    // 500 steps cover 10 s, in which the cycle must rise at least four times.
    for (int n = 0; n < 500; ++n) {
        w.steps(1);
        const SpikeCycle::Phase now = cycle->phaseAt(w.world.time().now());
        EXPECT_EQ(box->enabled(), now == SpikeCycle::Phase::Up);
        // The spikes are already visible during the tell, while the collider is still off; that
        // gap is the player's warning.
        EXPECT_EQ(look->visible, now != SpikeCycle::Phase::Down);
        if (now == SpikeCycle::Phase::Up && last != SpikeCycle::Phase::Up) {
            EXPECT_EQ(last, SpikeCycle::Phase::Tell); // never up without a tell
            ++ups;
        }
        tells += now == SpikeCycle::Phase::Tell && last == SpikeCycle::Phase::Down;
        last = now;
    }
    EXPECT_GE(ups, 4);
    EXPECT_GE(tells, 4);
    const double t = w.world.time().now();
    // A whole period contains an Up phase wherever it starts, so it can never be harmless
    // throughout.
    EXPECT_FALSE(cycle->harmlessBetween(t, t + cycle->period()));
}

} // namespace
} // namespace zelk::testing
