#include "replay/ReplayPlayer.h"

#include "engine/World.h"

namespace zelk::replay {

ReplayPlayer::ReplayPlayer(engine::World& world, const Replay& replay)
    : world_(world), replay_(replay) {}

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
            world_.ui().queueOperation({engine::UiOperation::Press, {}});
            break;
        case ReplayEvent::Release:
            world_.ui().queueOperation({engine::UiOperation::Release, {}});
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
