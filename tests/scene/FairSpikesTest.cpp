// Spikes a player can react to: a player who sees the spikes show and presses 0.4 s later (and
// lets go 0.4 s after seeing them sink) gets past a spike platform on a straight run, whatever
// the spikes' phase when the cube comes, at the slowest and the fastest speed.
#include "frontend/headless/console/ConsolePointers.h"
#include "game/track/PlatformPooler.h"
#include "run/RunFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelk::testing {
namespace {

constexpr float reaction = 0.4f;
constexpr float spikeX = 6;
constexpr float spikeHalf = 0.4f; // half the spikes' box
constexpr float cubeHalf = 0.25f;

// Puts a spike platform in the start row's place at x = 6.
engine::GameObject& layStraightSpike(GameWorld& game) {
    PlatformManager& g = game.generator();
    for (engine::GameObject* copy : g.theBasicPlatformPooler->pooledObjects) {
        if (copy->activeInHierarchy() && copy->position() == engine::Vec3{spikeX, 0, 0}) {
            copy->setActive(false);
        }
    }
    engine::GameObject* spike = g.theSpikePlatformPooler->GetPooledObject();
    spike->setLocalPosition({spikeX, 0, 0});
    spike->setActive(true);
    return *spike;
}

// A player who acts on what the window showed `reaction` seconds ago: spikes shown ahead make
// them hold (while the cube can still stop short of them), spikes gone make them let go.
struct ReactingPlayer {
    void beforeFrame(GameWorld& game, const engine::MeshRenderer& spikes) {
        const double now = game.world->time().time;
        seen.push_back({now, spikes.visible});
        bool shownThen = false;
        for (const Sight& s : seen) {
            if (s.time <= now - reaction) {
                shownThen = s.shown;
            }
        }
        // A press lands after the coming frame's steps and stops the cube from the step after:
        // a stop that would leave the cube on the spikes is not made.
        const PlayerController& p = game.player();
        const float coast =
            p.speed * (game.world->time().deltaTime + game.world->time().fixedDeltaTime);
        const bool reached = p.jibunXform->position().x + cubeHalf + coast >= spikeX - spikeHalf;
        if (!holding && shownThen && !reached && p.beginGame) {
            holding = game.world->ui().pressHoldControl(console::holdPointer);
        } else if (holding && !shownThen) {
            game.world->ui().releaseHoldControl(console::holdPointer);
            holding = false;
        }
    }
    struct Sight {
        double time;
        bool shown;
    };
    std::vector<Sight> seen;
    bool holding = false;
};

TEST(FairSpikes, APlayerReactingWithinFourTenthsOfASecondStopsBeforeRaisedSpikes) {
    struct Case {
        float speed;
        int fps;
    };
    for (const Case c : {Case{4.6f, 60}, Case{7.0f, 60}, Case{4.6f, 30}}) {
        const float frame = 1.0f / static_cast<float>(c.fps);
        // The cube's arrival swept over one whole spike cycle, in steps of two frames.
        for (int delay = 0; delay < static_cast<int>(2.3f * c.fps); delay += 2) {
            GameWorld game;
            game.seconds(0.6f, frame);
            engine::GameObject& spike = layStraightSpike(game);
            const engine::MeshRenderer& spikes = *spike.child(0)->renderer();
            PlayerController& p = game.player();
            p.speed = c.speed;
            game.frames(delay, frame);
            ASSERT_TRUE(game.world->ui().clickAction("BeginGame"));
            ReactingPlayer player;
            for (int n = 0; n < 8 * c.fps && p.alive && p.jibunXform->position().x < spikeX + 1;
                 ++n) {
                player.beforeFrame(game, spikes);
                game.world->runFrame(frame);
            }
            const std::string at = "speed " + std::to_string(c.speed) + " at " +
                                   std::to_string(c.fps) + " fps, start " + std::to_string(delay) +
                                   " frames later";
            EXPECT_TRUE(p.alive) << at << ": " << p.deathCause;
            EXPECT_GE(p.jibunXform->position().x, spikeX + 1) << at;
        }
    }
}

} // namespace
} // namespace zelk::testing
