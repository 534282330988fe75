/*
 * Re-runs a recorded run by feeding its events and frame lengths to a world. The clocks are set
 * before the scene loads, the player is constructed after it, and playFrame is then called until
 * done. Two cursors, one over frames and one over events, advance together, and a fixed-step
 * budget worked out from the replay ends a run that takes more steps than its frames allow.
 */
#include "replay/ReplayPlayer.h"

#include "engine/World.h"

#include <algorithm>
#include <cmath>

namespace zelk::replay {

// The gap between time and fixedTime matters as well as the values: it is the backlog of steps the
// first frame may have to catch up on.
void setStartClocks(engine::World& world, const Replay& replay) {
    engine::Time& time = world.time();
    const StartClocks& c = replay.clocks;
    time.time = c.time;
    time.unscaledTime = c.unscaledTime;
    time.fixedTime = c.fixedTime;
    time.frameCount = c.frameCount;
    time.fixedStepCount = c.fixedStepCount;
    time.timeScale = c.timeScale;
}

std::int64_t fixedStepBudget(const Replay& replay, float fixedStepLength, float maximumFrameTime) {
    const auto frames = static_cast<std::int64_t>(replay.frameMicros.size());
    // Also true for NaN; without a usable step length there is nothing to divide by.
    if (!(fixedStepLength > 0)) {
        return frames;
    }
    const double cap = std::max(0.0, static_cast<double>(maximumFrameTime));
    double gameSeconds = replay.clocks.time - replay.clocks.fixedTime;
    for (const std::uint32_t micros : replay.frameMicros) {
        gameSeconds += std::min(static_cast<double>(micros) / 1e6, cap);
    }
    // Three frames of 16,667 microseconds with a 0.02 s step and no backlog hold 2.5 steps,
    // rounded up to 3, so the budget is 3 + 3 + 1 = 7.
    return static_cast<std::int64_t>(std::ceil(gameSeconds / fixedStepLength)) + frames + 1;
}

// Keeps references to both arguments, so world and replay must outlive the player.
ReplayPlayer::ReplayPlayer(engine::World& world, const Replay& replay)
    : world_(world), replay_(replay) {
    const engine::Time& time = world_.time();
    budget_ = fixedStepBudget(replay, time.fixedDeltaTime, time.maximumDeltaTime);
    world_.setFixedStepBudget(budget_);
    if (replay.clocks.startsAtLoad) {
        world_.runStartsAsAtFrameEnd();
    }
}

void ReplayPlayer::playFrame() {
    if (done()) {
        return;
    }
    // Touches last one frame: the recorder writes no event for a frame without any, so the
    // previous ones must go first.
    world_.input().clearTouches();
    // The event cursor never goes back and stops at the first event of another frame, which is why
    // events must be in frame order.
    for (; event_ < replay_.events.size() && replay_.events[event_].frame == frame_; ++event_) {
        const ReplayEvent& event = replay_.events[event_];
        switch (event.kind) {
        case ReplayEvent::AppPause:
        case ReplayEvent::AppResume:
            world_.appPause(event.kind == ReplayEvent::AppPause);
            break;
        case ReplayEvent::Touches:
            world_.input().setTouches(&replay_.touches[event.index], event.count);
            break;
        case ReplayEvent::Press:
            world_.ui().queueOperation({engine::UiOperation::Press, {}},
                                       engine::EventTime::beforeStep(event.step));
            break;
        case ReplayEvent::Release:
            world_.ui().queueOperation({engine::UiOperation::Release, {}},
                                       engine::EventTime::beforeStep(event.step));
            break;
        case ReplayEvent::Click:
            world_.ui().queueOperation({engine::UiOperation::Click, replay_.actions[event.index]});
            break;
        }
    }
    // Runs after the queueing, so the frame finds its own inputs waiting.
    world_.runFrameMicros(replay_.frameMicros[frame_]);
    ++frame_;
    if (frame_ == replay_.frameMicros.size() && !world_.fixedStepBudgetSpent()) {
        // The budget holds the replay's own frames; a world that goes on after them (the
        // window's replay shows the game-over panel coming in) steps as any world does.
        world_.setFixedStepBudget(-1);
    }
    // Being stopped makes done true, so later calls return at the top.
    if (world_.fixedStepBudgetSpent()) {
        stopped_ = true;
        stopReason_ = "the re-simulation stopped at frame " + std::to_string(frame_) + " of " +
                      std::to_string(replay_.frameMicros.size()) +
                      ": it took every fixed step its frames allow (" + std::to_string(budget_) +
                      ")";
    }
}

} // namespace zelk::replay
