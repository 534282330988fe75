#include "replay/ReplayPlayer.h"

#include "engine/World.h"

namespace zelk::replay {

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

ReplayPlayer::ReplayPlayer(engine::World& world, const Replay& replay)
    : world_(world), replay_(replay) {
    if (replay.clocks.startsAtLoad) {
        world_.runStartsAsAtFrameEnd();
    }
}

void ReplayPlayer::playFrame() {
    if (done()) {
        return;
    }
    world_.input().clearTouches();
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
    world_.runFrameMicros(replay_.frameMicros[frame_]);
    ++frame_;
}

} // namespace zelk::replay
