// Spikes a player can react to, either way. A player who sees spikes show and acts within
// 0.4 s gets past, whatever the spikes' phase when the cube comes, at the slowest and the
// fastest speed, at 60 and 30 frames per second: on a straight run, right after a corner (where
// the last place to stop is before the corner's turn window), and past two spike platforms in a
// row. Two players:
// - one who goes on and stops only for spikes that would stand while the cube crosses them (it
//   knows how long spikes rise and stand), letting go 0.4 s after seeing them sink;
// - one who stops for any spikes it sees show, 0.25 or 0.4 s later, and lets go 0.4 s after
//   seeing them all sink. No wait may cost more than half the energy bar.
#include "console/ConsolePointers.h"
#include "game/track/PlatformPooler.h"
#include "run/RunFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelk::testing {
namespace {

constexpr float spikeHalf = 0.4f; // half the spikes' box
constexpr float cubeHalf = 0.25f;
constexpr float cornerX = 7;
constexpr float windowStart = 0.35f; // the turn window opens this far before the corner's centre

enum class Track { Straight, AfterCorner, TwoInARow };
enum class Reaction { GoesOn, Stops };

void lay(PlatformPooler& pool, engine::Vec3 at) {
    engine::GameObject* copy = pool.GetPooledObject();
    copy->setLocalPosition(at);
    copy->setActive(true);
}

// Straight: a spike platform in the start row's place at x = 7. After a corner: the row turns
// left at x = 7 and the spike platform is the first of the new run. Two in a row: spike
// platforms at x = 7 and x = 9, with a plain one between (a spike never follows a spike). All
// are far enough from the cube's start to rise before it comes near.
// Returns the spikes' looks, nearest first.
std::vector<const engine::MeshRenderer*> layTrack(GameWorld& game, Track track) {
    PlatformManager& g = game.generator();
    std::vector<engine::Vec3> beds{{7, 0, 0}};
    if (track == Track::TwoInARow) {
        beds.push_back({9, 0, 0});
    }
    const float from = track == Track::AfterCorner ? cornerX : 7;
    for (engine::GameObject* copy : g.theBasicPlatformPooler->pooledObjects) {
        const engine::Vec3 at = copy->position();
        const bool bed = std::find(beds.begin(), beds.end(), at) != beds.end();
        if (copy->activeInHierarchy() && at.z == 0 && at.x >= from &&
            (track == Track::AfterCorner || bed)) {
            copy->setActive(false);
        }
    }
    if (track == Track::AfterCorner) {
        lay(*g.theBasicPlatformTurnLeftPooler, {cornerX, 0, 0});
        beds = {{cornerX, 0, 1}};
        for (float z = 2; z <= 4; ++z) {
            lay(*g.theBasicPlatformPooler, {cornerX, 0, z});
        }
    }
    std::vector<const engine::MeshRenderer*> looks;
    for (const engine::Vec3 at : beds) {
        engine::GameObject* spike = g.theSpikePlatformPooler->GetPooledObject();
        spike->setLocalPosition(at);
        spike->setActive(true);
        looks.push_back(spike->child(0)->renderer());
    }
    return looks;
}

// How far the cube's front edge is along the track from the spikes' box of bed `n`, and
// whether the cube can stop where it is: not inside or at the edge of a turn window, where a
// press would turn.
struct Outlook {
    float toSpikes;
    bool canStop;
};

Outlook outlook(const PlayerController& p, Track track, int n, float coast) {
    const engine::Vec3 at = p.jibunXform->position();
    if (track != Track::AfterCorner) {
        return {7 + 2.0f * static_cast<float>(n) - spikeHalf - (at.x + cubeHalf), true};
    }
    if (p.forwardingXMode) {
        const bool beforeWindow = at.x + cubeHalf + coast < cornerX - windowStart;
        return {cornerX - at.x + 1 - spikeHalf - cubeHalf, beforeWindow && !p.canTurnLeft};
    }
    return {1 - spikeHalf - (at.z + cubeHalf), !p.canTurnLeft};
}

// A player who acts on what the window showed `reaction` seconds ago. At the corner it taps as
// the cube reaches its centre.
struct ReactingPlayer {
    ReactingPlayer(Reaction kind, float reaction, std::size_t beds)
        : kind(kind), reaction(reaction), beds(beds) {}

    // What was seen of bed `n` `delay` ago, and since when it had been showing then.
    struct Seen {
        bool shown = false;
        double since = -1;
    };
    Seen seenOf(std::size_t n, double now, double delay) const {
        Seen then;
        for (const Sight& s : sights) {
            if (s.time > now - delay) {
                break;
            }
            if (s.shown[n] && !then.shown) {
                then.since = s.time;
            }
            then.shown = s.shown[n];
        }
        return then;
    }

    // Bed `n` showed spikes in the last `span` seconds: they have not been seen sunk that long.
    bool shownWithin(std::size_t n, double now, double span) const {
        for (auto s = sights.rbegin(); s != sights.rend() && s->time > now - span; ++s) {
            if (s->shown[n]) {
                return true;
            }
        }
        return false;
    }

    // Spikes seen rising on bed `n` that would stand while the cube crosses them.
    bool wouldCatch(const GameWorld& game, Track track, std::size_t n, const Seen& seen, double now,
                    float coast) const {
        const PlayerController& p = const_cast<GameWorld&>(game).player();
        const Outlook ahead = outlook(p, track, static_cast<int>(n), coast);
        if (ahead.toSpikes + 2 * (spikeHalf + cubeHalf) < 0) {
            return false; // behind the cube
        }
        const SceneTuning tuning;
        // Spikes already showing at the first look may stand at any moment.
        const double upFrom = seen.since == sights.front().time
                                  ? now
                                  : seen.since + static_cast<double>(tuning.spikeTell);
        const double upTo = upFrom + static_cast<double>(tuning.spikeUp);
        const double meetFrom = now + ahead.toSpikes / p.speed - slack;
        const double meetTo = now + (ahead.toSpikes + 2 * (spikeHalf + cubeHalf)) / p.speed + slack;
        return upFrom < meetTo && meetFrom < upTo;
    }

    void beforeFrame(GameWorld& game, const std::vector<const engine::MeshRenderer*>& looks,
                     Track track) {
        const double now = game.world.time().time;
        Sight sight{now, {}};
        for (std::size_t n = 0; n < beds; ++n) {
            sight.shown[n] = looks[n]->visible;
        }
        sights.push_back(sight);
        engine::UiSystem& ui = game.world.ui();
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
        const engine::Time& time = game.world.time();
        const float coast = p.speed * (time.deltaTime + time.fixedDeltaTime);
        // Let go 0.4 s after seeing the spikes of every bed ahead sunk.
        if (holding) {
            bool wait = false;
            for (std::size_t n = 0; n < beds; ++n) {
                wait = wait || (shownWithin(n, now, 0.4) &&
                                outlook(p, track, static_cast<int>(n), 0).toSpikes +
                                        2 * (spikeHalf + cubeHalf) >
                                    0);
            }
            if (!wait) {
                ui.releaseHoldControl(console::holdPointer);
                holding = false;
                spent.push_back(pressedAt - p.energy());
            }
            return;
        }
        if (!p.beginGame) {
            return;
        }
        for (std::size_t n = 0; n < beds && !holding; ++n) {
            const Seen seen = seenOf(n, now, reaction);
            if (!seen.shown) {
                continue;
            }
            const Outlook ahead = outlook(p, track, static_cast<int>(n), coast);
            if (kind == Reaction::Stops) {
                // Stops for spikes newly seen ahead, once per sight.
                if (seen.since == stoppedFor[n] ||
                    ahead.toSpikes + 2 * (spikeHalf + cubeHalf) < 0) {
                    continue;
                }
                stoppedFor[n] = seen.since;
            } else if (!ahead.canStop || ahead.toSpikes <= coast ||
                       !wouldCatch(game, track, n, seen, now, coast)) {
                // A press lands after the coming frame's steps and stops the cube from the
                // step after: a stop that would leave the cube on the spikes is not made.
                continue;
            }
            pressedAt = p.energy();
            holding = ui.pressHoldControl(console::holdPointer);
        }
    }
    struct Sight {
        double time;
        bool shown[2];
    };
    static constexpr double slack = 0.05;
    Reaction kind;
    double reaction;
    std::size_t beds;
    std::vector<Sight> sights;
    double stoppedFor[2] = {-1, -1};
    bool holding = false;
    bool tapping = false;
    float pressedAt = 0;
    std::vector<float> spent; // energy each wait cost
};

bool past(const PlayerController& p, Track track) {
    const engine::Vec3 at = p.jibunXform->position();
    switch (track) {
    case Track::Straight:
        return at.x >= 8;
    case Track::AfterCorner:
        return at.z >= 2;
    case Track::TwoInARow:
        return at.x >= 10;
    }
    return false;
}

TEST(FairSpikes, APlayerReactingWithinFourTenthsOfASecondGetsPastGoingOnOrStopping) {
    struct Case {
        Track track;
        Reaction kind;
        float reaction;
        float speed;
        int fps;
    };
    std::vector<Case> cases;
    for (const Track track : {Track::Straight, Track::AfterCorner, Track::TwoInARow}) {
        for (const Case c : {Case{track, Reaction::GoesOn, 0.4f, 4.6f, 60},
                             Case{track, Reaction::GoesOn, 0.4f, 7.0f, 60},
                             Case{track, Reaction::GoesOn, 0.4f, 4.6f, 30},
                             Case{track, Reaction::Stops, 0.4f, 4.6f, 60},
                             Case{track, Reaction::Stops, 0.25f, 4.6f, 60},
                             Case{track, Reaction::Stops, 0.4f, 7.0f, 60},
                             Case{track, Reaction::Stops, 0.25f, 7.0f, 30}}) {
            cases.push_back(c);
        }
    }
    const float halfBar = 0.5f * (SceneTuning{}.energyMax - SceneTuning{}.energyMin);
    for (const Case c : cases) {
        const float frame = 1.0f / static_cast<float>(c.fps);
        int waits = 0;
        // The cube's arrival swept over one whole spike cycle, in steps of two frames.
        for (int delay = 0; delay < static_cast<int>(2.3f * c.fps); delay += 2) {
            GameWorld game;
            game.seconds(0.6f, frame);
            const auto looks = layTrack(game, c.track);
            PlayerController& p = game.player();
            p.speed = c.speed;
            game.frames(delay, frame);
            ASSERT_TRUE(game.world.ui().clickAction("BeginGame"));
            ReactingPlayer player{c.kind, c.reaction, looks.size()};
            for (int n = 0; n < 8 * c.fps && p.alive && !past(p, c.track); ++n) {
                player.beforeFrame(game, looks, c.track);
                game.world.runFrame(frame);
            }
            const std::string at = std::string(c.track == Track::Straight      ? "straight"
                                               : c.track == Track::AfterCorner ? "corner"
                                                                               : "two in a row") +
                                   (c.kind == Reaction::Stops ? ", stopping " : ", going on ") +
                                   std::to_string(c.reaction) + " s after, speed " +
                                   std::to_string(c.speed) + " at " + std::to_string(c.fps) +
                                   " fps, start " + std::to_string(delay) + " frames later";
            EXPECT_TRUE(p.alive) << at << ": " << p.deathCause;
            EXPECT_TRUE(past(p, c.track)) << at;
            for (const float cost : player.spent) {
                EXPECT_LE(cost, halfBar) << at;
            }
            waits += static_cast<int>(player.spent.size());
        }
        if (c.kind == Reaction::Stops) {
            EXPECT_GT(waits, 0) << "the stopping player never waited";
        }
    }
}

} // namespace
} // namespace zelk::testing
