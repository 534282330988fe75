// Spikes a player can react to: a player who sees the spikes show and presses 0.4 s later (and
// lets go 0.4 s after seeing them sink) gets past a spike platform, whatever the spikes' phase
// when the cube comes, at the slowest and the fastest speed: on a straight run, and right after
// a corner, where the last place to stop is before the corner's turn window.
#include "console/ConsolePointers.h"
#include "game/track/PlatformPooler.h"
#include "run/RunFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelk::testing {
namespace {

constexpr float reaction = 0.4f;
constexpr float spikeHalf = 0.4f; // half the spikes' box
constexpr float cubeHalf = 0.25f;
constexpr float cornerX = 5;
constexpr float windowStart = 0.35f; // the turn window opens this far before the corner's centre

enum class Track { Straight, AfterCorner };

void lay(PlatformPooler& pool, engine::Vec3 at) {
    engine::GameObject* copy = pool.GetPooledObject();
    copy->setLocalPosition(at);
    copy->setActive(true);
}

// Straight: a spike platform in the start row's place at x = 6. After a corner: the row turns
// left at x = 5 and the spike platform is the first of the new run. Returns the spikes' look.
const engine::MeshRenderer& layTrack(GameWorld& game, Track track) {
    PlatformManager& g = game.generator();
    const float from = track == Track::Straight ? 6 : cornerX;
    for (engine::GameObject* copy : g.theBasicPlatformPooler->pooledObjects) {
        const engine::Vec3 at = copy->position();
        if (copy->activeInHierarchy() && at.z == 0 && at.x >= from &&
            (track == Track::AfterCorner || at.x == from)) {
            copy->setActive(false);
        }
    }
    engine::Vec3 spikeAt{6, 0, 0};
    if (track == Track::AfterCorner) {
        lay(*g.theBasicPlatformTurnLeftPooler, {cornerX, 0, 0});
        spikeAt = {cornerX, 0, 1};
        for (float z = 2; z <= 4; ++z) {
            lay(*g.theBasicPlatformPooler, {cornerX, 0, z});
        }
    }
    engine::GameObject* spike = g.theSpikePlatformPooler->GetPooledObject();
    spike->setLocalPosition(spikeAt);
    spike->setActive(true);
    return *spike->child(0)->renderer();
}

// How far the cube's front edge is along the track from the spikes' box, and whether the cube
// can stop where it is: not inside or at the edge of a turn window, where a press would turn.
struct Outlook {
    float toSpikes;
    bool canStop;
};

Outlook outlook(const PlayerController& p, Track track, float coast) {
    const engine::Vec3 at = p.jibunXform->position();
    if (track == Track::Straight) {
        return {6 - spikeHalf - (at.x + cubeHalf), true};
    }
    if (p.forwardingXMode) {
        const bool beforeWindow = at.x + cubeHalf + coast < cornerX - windowStart;
        return {cornerX - at.x + 1 - spikeHalf - cubeHalf, beforeWindow && !p.canTurnLeft};
    }
    return {1 - spikeHalf - (at.z + cubeHalf), !p.canTurnLeft};
}

// A player who acts on what the window showed `reaction` seconds ago and knows how long spikes
// rise and stand: when spikes seen rising would stand while the cube crosses them, they hold
// (while the cube can still stop short of them); spikes seen gone make them let go. At the
// corner they tap as the cube reaches its centre.
struct ReactingPlayer {
    ReactingPlayer(const SceneTuning& tuning) : tuning(tuning) {}

    void beforeFrame(GameWorld& game, const engine::MeshRenderer& spikes, Track track) {
        const double now = game.world->time().time;
        seen.push_back({now, spikes.visible});
        // What was seen `reaction` ago, and since when the spikes had been showing then.
        bool shownThen = false;
        double showingSince = -1;
        for (const Sight& s : seen) {
            if (s.time > now - reaction) {
                break;
            }
            if (s.shown && !shownThen) {
                showingSince = s.time;
            }
            shownThen = s.shown;
        }
        engine::UiSystem& ui = game.world->ui();
        const PlayerController& p = game.player();
        if (tapping) {
            ui.releaseHoldControl(console::holdPointer);
            tapping = false;
            return;
        }
        if (p.canTurnLeft && p.forwardingXMode && p.jibunXform->position().x >= cornerX - 0.05f) {
            tapping = ui.pressHoldControl(console::holdPointer);
            return;
        }
        if (holding) {
            if (!shownThen) {
                ui.releaseHoldControl(console::holdPointer);
                holding = false;
            }
            return;
        }
        if (!shownThen || !p.beginGame) {
            return;
        }
        // A press lands after the coming frame's steps and stops the cube from the step after:
        // a stop that would leave the cube on the spikes is not made.
        const engine::Time& time = game.world->time();
        const float coast = p.speed * (time.deltaTime + time.fixedDeltaTime);
        const Outlook ahead = outlook(p, track, coast);
        if (!ahead.canStop || ahead.toSpikes <= coast) {
            return;
        }
        // Spikes already showing at the first look may stand at any moment.
        const double upFrom = showingSince == seen.front().time
                                  ? now
                                  : showingSince + static_cast<double>(tuning.spikeTell);
        const double upTo = upFrom + static_cast<double>(tuning.spikeUp);
        const double meetFrom = now + ahead.toSpikes / p.speed - slack;
        const double meetTo = now + (ahead.toSpikes + 2 * (spikeHalf + cubeHalf)) / p.speed + slack;
        if (upFrom < meetTo && meetFrom < upTo) {
            holding = ui.pressHoldControl(console::holdPointer);
        }
    }
    struct Sight {
        double time;
        bool shown;
    };
    static constexpr double slack = 0.05;
    SceneTuning tuning;
    std::vector<Sight> seen;
    bool holding = false;
    bool tapping = false;
};

bool past(const PlayerController& p, Track track) {
    const engine::Vec3 at = p.jibunXform->position();
    return track == Track::Straight ? at.x >= 7 : at.z >= 2;
}

TEST(FairSpikes, APlayerReactingWithinFourTenthsOfASecondStopsBeforeRaisedSpikes) {
    struct Case {
        Track track;
        float speed;
        int fps;
    };
    for (const Case c : {Case{Track::Straight, 4.6f, 60}, Case{Track::Straight, 7.0f, 60},
                         Case{Track::Straight, 4.6f, 30}, Case{Track::AfterCorner, 4.6f, 60},
                         Case{Track::AfterCorner, 7.0f, 60}, Case{Track::AfterCorner, 4.6f, 30}}) {
        const float frame = 1.0f / static_cast<float>(c.fps);
        // The cube's arrival swept over one whole spike cycle, in steps of two frames.
        for (int delay = 0; delay < static_cast<int>(2.3f * c.fps); delay += 2) {
            GameWorld game;
            game.seconds(0.6f, frame);
            const engine::MeshRenderer& spikes = layTrack(game, c.track);
            PlayerController& p = game.player();
            p.speed = c.speed;
            game.frames(delay, frame);
            ASSERT_TRUE(game.world->ui().clickAction("BeginGame"));
            ReactingPlayer player{SceneTuning{}};
            for (int n = 0; n < 8 * c.fps && p.alive && !past(p, c.track); ++n) {
                player.beforeFrame(game, spikes, c.track);
                game.world->runFrame(frame);
            }
            const std::string at = std::string(c.track == Track::Straight ? "straight" : "corner") +
                                   ", speed " + std::to_string(c.speed) + " at " +
                                   std::to_string(c.fps) + " fps, start " + std::to_string(delay) +
                                   " frames later";
            EXPECT_TRUE(p.alive) << at << ": " << p.deathCause;
            EXPECT_TRUE(past(p, c.track)) << at;
        }
    }
}

} // namespace
} // namespace zelk::testing
