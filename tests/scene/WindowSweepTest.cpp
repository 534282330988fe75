// A press on any frame of an open turn or jump window keeps the cube on the track, the way a
// player meets it: the built-in player drives the run up to the first window of the kind, then
// one press lands on each frame of that window in turn (a fresh, identically seeded run for
// every frame), at 30, 60 and 120 frames per second and at several levels. A press timed to the
// moment it was made turns the cube at every millisecond of a turn window, and not just after.
#include "console/ConsolePointers.h"
#include "game/track/BandTable.h"
#include "game/track/PlatformPooler.h"
#include "run/RunFixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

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
        : game(c.seed), bot(game.world), frame(1.0f / c.fps) {
        setLevel(game, c.level);
        bot.setEnabled(true);
        game.frames(1, frame);
        game.world.ui().clickAction("BeginGame");
        for (int n = 0; n < botFrames; ++n) {
            bot.beforeFrame();
            game.world.runFrame(frame);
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
        probe.game.world.runFrame(probe.frame);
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
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(sweepCases)));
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
            const std::int64_t stepsBefore = r.game.world.time().fixedStepCount;
            r.game.world.ui().pressHoldControl(console::holdPointer);
            r.run(1);
            r.game.world.ui().releaseHoldControl(console::holdPointer);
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
                static_cast<float>(r.game.world.time().fixedStepCount - stepsBefore);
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
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(sweepCases)));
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
            r.game.world.ui().pressHoldControl(console::holdPointer);
            r.run(1);
            r.game.world.ui().releaseHoldControl(console::holdPointer);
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

// The moment a fixed step stands for, in real seconds since the scene's start: its end, placed
// on its frame's stretch of real time (the game runs at full speed here).
double stepMoment(const engine::Time& t) {
    const double frameStart = t.time - static_cast<double>(t.deltaTime);
    const double stretchStart = t.unscaledTime - static_cast<double>(t.unscaledDeltaTime);
    return stretchStart + (t.fixedTime - frameStart) / static_cast<double>(t.timeScale);
}

// A turn window as moments: the end of the step after which it was first open, and the moment
// it was closed again: the end of the step whose contact closed it, or, when its routine closed
// it after a frame's steps, the end of that frame's stretch. A press made in between reaches a
// step or an input phase that finds the window open.
struct TurnMoments {
    double open = -1, close = -1;
};

// Where in its frame the hold control took a press, and the moments of that frame's steps.
struct PressPlace : engine::InputObserver {
    explicit PressPlace(engine::World& w) : world(w) {
        world.setInputObserver(this);
        world.setFixedStepObserver([this] { stepMoments.push_back(stepMoment(world.time())); });
    }
    ~PressPlace() override {
        world.setInputObserver(nullptr);
        world.setFixedStepObserver({});
    }
    void uiOperation(const engine::UiOperation& operation) override {
        if (operation.kind == engine::UiOperation::Press && step < 0) {
            step = operation.step;
        }
    }
    void frameStarting(std::int64_t, const engine::Input&) override { stepMoments.clear(); }
    void sceneLoading() override {}
    void appPaused(bool) override {}
    void frameEnded() override {}

    engine::World& world;
    std::int64_t step = -1; // 0: the input phase
    std::vector<double> stepMoments;
};

TEST(WindowSweep, APressMadeAtAnyMillisecondOfATurnWindowTurnsAndOneJustAfterDoesNot) {
    // A seed whose first turn comes early, so that each of the hundreds of runs is short.
    for (const SweepCase& c : {SweepCase{8, 0, 30}, SweepCase{8, 0, 60}, SweepCase{8, 0, 120}}) {
        const std::optional<int> before = framesBeforeWindow(c, Window::Turn);
        ASSERT_TRUE(before) << where(c, 0);
        TurnMoments window;
        {
            SweptRun probe(c, *before);
            const PlayerController& p = probe.game.player();
            const engine::World& world = probe.game.world;
            probe.game.world.setFixedStepObserver([&] {
                const double at = stepMoment(world.time());
                if (isOpen(p, Window::Turn) && window.open < 0) {
                    window.open = at;
                } else if (!isOpen(p, Window::Turn) && window.open >= 0 && window.close < 0) {
                    window.close = at;
                }
            });
            for (int n = 0; n < c.fps && window.close < 0; ++n) {
                probe.run(1);
                if (!isOpen(p, Window::Turn) && window.open >= 0 && window.close < 0) {
                    window.close = world.time().unscaledTime;
                }
            }
            probe.game.world.setFixedStepObserver({});
            ASSERT_GT(window.close, window.open + 0.1) << where(c, 0);
        }
        // A press `at` seconds since the scene's start, held 50 ms; played on half a second past
        // the window. Off the steps' moments by half a millisecond: none sits on a boundary.
        const auto pressAt = [&](double at, bool& turned) {
            SweptRun r(c, *before);
            const PlayerController& p = r.game.player();
            const engine::Time& time = r.game.world.time();
            while (time.unscaledTime + r.frame < at) {
                r.run(1);
            }
            const engine::Vec3 oldHeading = headingOf(p);
            const auto micros = std::llround((at - time.unscaledTime) * 1e6);
            r.game.world.ui().pressHoldControl(console::holdPointer, engine::EventTime::at(micros));
            {
                // Taken just before the first step of its frame whose moment is at or after it.
                PressPlace place(r.game.world);
                r.run(1);
                const auto& moments = place.stepMoments;
                const auto first =
                    std::find_if(moments.begin(), moments.end(), [&](double m) { return m >= at; });
                EXPECT_EQ(place.step, first == moments.end() ? 0 : first - moments.begin() + 1)
                    << where(c, 0) << ": a press at " << at << " s";
            }
            while (time.unscaledTime < at + 0.05) {
                r.run(1);
            }
            r.game.world.ui().releaseHoldControl(console::holdPointer);
            while (time.unscaledTime < window.close + 0.5 && p.alive) {
                r.run(1);
            }
            const engine::Vec3 heading = headingOf(p);
            turned = heading.x != oldHeading.x || heading.z != oldHeading.z;
            return p.alive;
        };
        int presses = 0;
        for (double at = window.open + 0.0005; at < window.close; at += 0.001, ++presses) {
            bool turned = false;
            const bool alive = pressAt(at, turned);
            ASSERT_TRUE(turned) << where(c, 0) << ": no turn for a press at " << at << " s";
            ASSERT_TRUE(alive) << where(c, 0) << ": off the track after a press at " << at << " s";
        }
        EXPECT_GE(presses, 100) << where(c, 0);
        bool turned = true;
        pressAt(window.close + 0.0005, turned);
        EXPECT_FALSE(turned) << where(c, 0) << ": a press just after the window turned";
    }
}

} // namespace
} // namespace zelk::testing
