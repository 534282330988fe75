// A press on any frame of an open turn or jump window keeps the cube on the track, the way a
// player meets it: the built-in player drives the run up to the first window of the kind, then
// one press lands on each frame of that window in turn (a fresh, identically seeded run for
// every frame), at 30, 60 and 120 frames per second and at several levels.
#include "console/ConsolePointers.h"
#include "game/track/BandTable.h"
#include "game/track/PlatformPooler.h"
#include "run/RunFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace zelk::testing {
namespace {

enum class Window { Turn, Jump };

struct SweepCase {
    std::uint64_t seed;
    int level;
    int fps;
};

bool isOpen(const PlayerController& p, Window kind) {
    return kind == Window::Turn ? p.canTurnLeft || p.canTurnRight : p.canJumpUp || p.canJumpDown;
}

// The run as that many level-ups would have left it: speed, jump lengths, level and bands.
void setLevel(GameWorld& game, int level) {
    PlayerController& p = game.player();
    PlatformManager& g = game.generator();
    for (int n = 0; n < level; ++n) {
        if (p.speed < 7.0f) {
            p.speed += 0.1f;
            p.JumpUpYVal -= 0.015f;
            p.JumpDownYVal -= 0.01f;
            p.JumpXZVal -= 0.01f;
        }
    }
    g.currentLevel = level;
    writeBands(g, level);
}

// A run of the case, driven by the built-in player for its first `botFrames` frames and left
// alone after them.
struct SweptRun {
    SweptRun(const SweepCase& c, int botFrames)
        : game(c.seed), bot(*game.world), frame(1.0f / c.fps) {
        setLevel(game, c.level);
        bot.setEnabled(true);
        game.frames(1, frame);
        game.world->ui().clickAction("BeginGame");
        for (int n = 0; n < botFrames; ++n) {
            bot.beforeFrame();
            game.world->runFrame(frame);
        }
        bot.setEnabled(false);
    }
    void run(int frames) { game.frames(frames, frame); }

    GameWorld game;
    autoplay::Autoplay bot;
    float frame;
};

// Frames the built-in player drives before the frame in which the first window of the kind
// opens. Nothing if none opens within a minute.
std::optional<int> framesBeforeWindow(const SweepCase& c, Window kind) {
    SweptRun probe(c, 0);
    probe.bot.setEnabled(true);
    PlayerController& p = probe.game.player();
    for (int n = 0; n < c.fps * 60 && p.alive; ++n) {
        if (isOpen(p, kind)) {
            return std::nullopt; // a window of the kind was open before: not this one
        }
        probe.bot.beforeFrame();
        probe.game.world->runFrame(probe.frame);
        if (isOpen(p, kind)) {
            return n;
        }
    }
    return std::nullopt;
}

engine::Vec3 headingOf(const PlayerController& p) {
    return p.forwardingXMode    ? engine::Vec3{1, 0, 0}
           : p.backwardingXMode ? engine::Vec3{-1, 0, 0}
           : p.forwardingZMode  ? engine::Vec3{0, 0, 1}
                                : engine::Vec3{0, 0, -1};
}

// The live copy of the pools nearest to `at`.
const engine::GameObject* nearestOf(std::initializer_list<const PlatformPooler*> pools,
                                    engine::Vec3 at) {
    const engine::GameObject* best = nullptr;
    float bestDistance = 1e9f;
    for (const PlatformPooler* pool : pools) {
        for (const engine::GameObject* copy : pool->pooledObjects) {
            const engine::Vec3 d = copy->position() - at;
            const float distance = std::abs(d.x) + std::abs(d.y) + std::abs(d.z);
            if (copy->activeInHierarchy() && distance < bestDistance) {
                best = copy;
                bestDistance = distance;
            }
        }
    }
    return best;
}

constexpr float restHeight = 0.45f; // the cube's centre above the centre of its platform

std::string where(const SweepCase& c, int frameInWindow) {
    return "seed " + std::to_string(c.seed) + " level " + std::to_string(c.level) + " at " +
           std::to_string(c.fps) + " fps, press on window frame " + std::to_string(frameInWindow);
}

constexpr SweepCase sweepCases[] = {
    {1, 0, 30},  {1, 0, 60},  {1, 0, 120}, {4, 8, 30},   {4, 8, 60},
    {4, 8, 120}, {7, 24, 30}, {7, 24, 60}, {7, 24, 120},
};

TEST(WindowSweep, APressOnEveryFrameOfATurnWindowLeavesTheCubeOnTheNewRun) {
    for (const SweepCase& c : sweepCases) {
        const std::optional<int> before = framesBeforeWindow(c, Window::Turn);
        ASSERT_TRUE(before) << where(c, 0);
        int turned = 0;
        for (int k = 0;; ++k) {
            SweptRun r(c, *before);
            PlayerController& p = r.game.player();
            r.run(k);
            const engine::Vec3 oldHeading = headingOf(p);
            const PlatformManager& g = r.game.generator();
            const engine::GameObject* corner =
                nearestOf({g.theBasicPlatformTurnLeftPooler, g.theBasicPlatformTurnRightPooler},
                          p.jibunXform->position());
            ASSERT_NE(corner, nullptr);
            const engine::Vec3 pressedAt = p.jibunXform->position();
            const std::int64_t stepsBefore = r.game.world->time().fixedStepCount;
            r.game.world->ui().pressHoldControl(console::holdPointer);
            r.run(1);
            r.game.world->ui().releaseHoldControl(console::holdPointer);
            const engine::Vec3 heading = headingOf(p);
            if (heading.x == oldHeading.x && heading.z == oldHeading.z) {
                if (turned == 0 && k < 2) {
                    continue; // the window was not open yet when the press came
                }
                break; // the window had closed: the press was a stop
            }
            ++turned;
            const std::string at = where(c, k);
            // A turn moves nothing at once: in the press's frame the cube only went on along
            // the old heading, by the frame's steps.
            const float steps =
                static_cast<float>(r.game.world->time().fixedStepCount - stepsBefore);
            const engine::Vec3 expected = pressedAt + oldHeading * (p.speed * 0.02f * steps);
            EXPECT_NEAR(p.jibunXform->position().x, expected.x, 1e-4f) << at;
            EXPECT_NEAR(p.jibunXform->position().z, expected.z, 1e-4f) << at;
            const bool crossIsX = heading.z != 0;
            // Until the drift onto the lane has ended.
            for (int n = 0; n < c.fps && p.alive && p.runningCO; ++n) {
                r.run(1);
            }
            r.run(2);
            ASSERT_TRUE(p.alive) << at << ": " << p.deathCause;
            const engine::Vec3 now = p.jibunXform->position();
            EXPECT_EQ(crossIsX ? now.x : now.z,
                      crossIsX ? corner->position().x : corner->position().z)
                << at << ": not on the corner's lane";
            EXPECT_NEAR(now.y, corner->position().y + restHeight, 1e-3f) << at;
        }
        // The sweep covered the window: at least a sixth of a second of frames.
        EXPECT_GE(turned, c.fps / 6) << where(c, turned);
    }
}

TEST(WindowSweep, APressOnEveryFrameOfAJumpWindowLandsOnTheNextPlatform) {
    for (const SweepCase& c : sweepCases) {
        const std::optional<int> before = framesBeforeWindow(c, Window::Jump);
        ASSERT_TRUE(before) << where(c, 0);
        int jumped = 0;
        for (int k = 0;; ++k) {
            SweptRun r(c, *before);
            PlayerController& p = r.game.player();
            r.run(k);
            const PlatformManager& g = r.game.generator();
            const engine::GameObject* jump =
                nearestOf({g.theBasicPlatformJumpPooler, g.theBasicPlatformJumpDownPooler},
                          p.jibunXform->position());
            ASSERT_NE(jump, nullptr);
            const float rise = jump->compareTag(tags::BasicPlatformJump) ? 1.0f : -1.0f;
            r.game.world->ui().pressHoldControl(console::holdPointer);
            r.run(1);
            r.game.world->ui().releaseHoldControl(console::holdPointer);
            if (!p.jumpUp && !p.jumpDown) {
                if (jumped == 0 && k < 2) {
                    continue; // the window was not open yet when the press came
                }
                break; // the window had closed: the press was a stop
            }
            ++jumped;
            const std::string at = where(c, k);
            // Until the jump move has ended and the cube stands again.
            for (int n = 0;
                 n < c.fps && p.alive && (p.jumpUp || p.jumpDown || p.jibunRB->velocity.y != 0.0f);
                 ++n) {
                r.run(1);
            }
            r.run(2);
            ASSERT_TRUE(p.alive) << at << ": " << p.deathCause;
            EXPECT_NEAR(p.jibunXform->position().y, jump->position().y + rise + restHeight, 1e-3f)
                << at << ": not on the platform after the jump";
        }
        EXPECT_GE(jumped, 2) << where(c, jumped);
    }
}

} // namespace
} // namespace zelk::testing
