/*
 * Tests how a charging platform uses up its charge, recolours itself and its particles, and swaps
 * its sparkles for spikes when spent. ChargingWorld adds one such platform to the player's world;
 * tests set the inside and holding state by hand and advance time with steps() of 0.02 s. Charge
 * flows only while the cube is inside and the player holds on a charging mark, and the piece
 * clears the player's chargingStation when the charge is spent or the cube leaves.
 */
#include "game/pieces/ChargingPlatformJibun.h"
#include "run/PlayerFixture.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

struct ChargingWorld : PlayerWorld {
    ChargingWorld() {
        // The platform is switched off at the end of the build and enabled afterwards, so its
        // enable code runs with every reference and colour already set.
        world.build([&] {
            platform = &world.createObject("charging");
            renderer = &platform->addRenderer();
            renderer->material = &base;
            sparkles = &world.createObject("sparkles", platform);
            particles = &sparkles->addParticles();
            spikes = &world.createObject("spikes", platform);
            spikeAnim = &spikes->addAnimator();
            charge = &platform->addBehaviour<ChargingPlatformJibun>();
            charge->jibunRenderer = renderer;
            charge->PS = particles;
            charge->PSGO = sparkles;
            charge->chargingSpikeGO = spikes;
            charge->chargingSpikeAnim = spikeAnim;
            // The colours differ by channel (red, green, blue, then black, with purple as red plus
            // blue), so a test can tell a blend from one channel.
            charge->colorStart = {1, 0, 0, 1};
            charge->colorMiddle = {0, 1, 0, 1};
            charge->colorMiddle2 = {0, 0, 1, 1};
            charge->colorEnd = {0, 0, 0, 1};
            charge->colorPurple = {1, 0, 1, 1};
            platform->setActive(false);
        });
        platform->setActive(true);
        // A frame of zero length lets start-up work run without using any charge.
        world.runFrame(0);
    }
    engine::Colour ambient() const { return charge->jibunMat->ambientColour; }
    // The cube stands inside, holding on a charging mark.
    void holdInside() {
        charge->triggerEnter(*cube);
        // The player's flags are set directly, so no landing or key press has to be simulated.
        player->chargingStation = true;
        player->holdingDown = true;
    }

    engine::Material base;
    engine::GameObject* platform = nullptr;
    engine::MeshRenderer* renderer = nullptr;
    engine::GameObject* sparkles = nullptr;
    engine::ParticleSystem* particles = nullptr;
    engine::GameObject* spikes = nullptr;
    engine::Animator* spikeAnim = nullptr;
    ChargingPlatformJibun* charge = nullptr;
};

TEST(ChargingPlatform, AFreshChargeShowsItsStartColourAndHidesTheSpikes) {
    ChargingWorld w;
    EXPECT_EQ(w.charge->thePlayah, w.player);
    EXPECT_EQ(w.renderer->material, w.charge->jibunMat);
    EXPECT_EQ(w.ambient(), (engine::Colour{1, 0, 0, 1}));
    EXPECT_EQ(w.charge->timeLeft, 1.0f);
    EXPECT_GE(w.charge->chargingHealth, 0.5f);
    EXPECT_LE(w.charge->chargingHealth, 4.0f);
    EXPECT_FALSE(w.spikes->activeSelf());
    EXPECT_FALSE(w.spikeAnim->enabled());
    EXPECT_TRUE(w.sparkles->activeSelf());
    EXPECT_EQ(w.particles->startColour, (engine::Colour{1, 0.211f, 0.619f, 1}));
}

TEST(ChargingPlatform, ChargeRunsDownOnlyWhileInsideAndHeld) {
    ChargingWorld w;
    w.steps(5);
    EXPECT_EQ(w.charge->timeLeft, 1.0f);
    w.holdInside();
    w.steps(10);
    // Ten steps of 0.02 s take 0.2 from the full charge of 1.
    EXPECT_NEAR(w.charge->timeLeft, 0.8f, 1e-4f);
    // Only the hold ends here; the cube is still inside and still on the mark.
    w.player->holdingDown = false;
    const engine::Colour kept = w.ambient();
    w.steps(10);
    EXPECT_NEAR(w.charge->timeLeft, 0.8f, 1e-4f);
    EXPECT_EQ(w.ambient(), kept);
}

TEST(ChargingPlatform, ColourPhasesFollowTheRemainingCharge) {
    ChargingWorld w;
    w.holdInside();
    // A fresh value may lie anywhere from 0.5 to 4, so it is fixed for the colour checks.
    w.charge->chargingHealth = 1;
    w.charge->timeLeft = 0.8f; // above 0.6: start to middle
    w.steps(1);
    // The blend fraction is the step divided by the charge left before it: 0.02 / 0.8 = 0.025, so
    // red falls from 1 to 0.975.
    EXPECT_NEAR(w.ambient().r, 1 - 0.02f / 0.8f, 1e-5f);
    EXPECT_NEAR(w.particles->startColour.b, 1 - 0.02f / 0.8f, 1e-5f); // purple to middle
    w.charge->timeLeft = 0.5f;
    w.steps(1);
    EXPECT_NEAR(w.ambient().b, 0.02f / 0.5f, 1e-5f); // middle to middle2
    w.charge->timeLeft = 0.2f;
    w.steps(1);
    // The fraction is 0.02 / 0.2 = 0.1, giving blue 0.9. The blend starts from colorMiddle2
    // itself, not from the colour last shown, whose blue was only 0.04.
    EXPECT_NEAR(w.ambient().b, 1 - 0.02f / 0.2f, 1e-5f); // middle2 to end
    EXPECT_EQ(w.particles->startColour, w.ambient());
}

TEST(ChargingPlatform, TheChargeIsOneSecondOfHoldingAndThenSpentForGood) {
    ChargingWorld w;
    w.holdInside();
    // 49 steps make 0.98 s, just short of the full second; two more reach 1.02 s.
    w.steps(49);
    EXPECT_TRUE(w.player->chargingStation);
    w.steps(2);
    EXPECT_FALSE(w.player->chargingStation);
    EXPECT_EQ(w.ambient(), (engine::Colour{0, 0, 0, 1}));
    EXPECT_TRUE(w.spikes->activeSelf());
    EXPECT_TRUE(w.spikeAnim->enabled());
    EXPECT_FALSE(w.sparkles->activeSelf());
    const float left = w.charge->timeLeft;
    w.player->chargingStation = true; // a new entry cannot charge from it again
    w.steps(1);
    EXPECT_FALSE(w.player->chargingStation);
    EXPECT_EQ(w.charge->timeLeft, left);
}

TEST(ChargingPlatform, LeavingClearsTheMarkEvenWithChargeLeft) {
    ChargingWorld w;
    w.holdInside();
    w.charge->triggerExit(*w.cube);
    EXPECT_FALSE(w.charge->charging);
    EXPECT_FALSE(w.player->chargingStation);
}

TEST(ChargingPlatform, AReusedCopyShowsItsChargeAgainAfterSinking) {
    ChargingWorld w;
    engine::Material sinking;
    w.renderer->material = &sinking; // what the sink step leaves
    // Switching off and on again stands for the platform's return from a pool.
    w.platform->setActive(false);
    w.platform->setActive(true);
    EXPECT_EQ(w.renderer->material, w.charge->jibunMat);
    EXPECT_EQ(w.ambient(), (engine::Colour{1, 0, 0, 1}));
}

} // namespace
} // namespace zelk::testing
