/*
 * Swaps the posted actions out under the lock and runs them after releasing it, so an action can
 * itself post without deadlocking.
 */
#include "engine/MainThreadQueue.h"

namespace engine {

void MainThreadQueue::post(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(action));
}

void MainThreadQueue::drain() {
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) {
            return;
        }
        running_.swap(pending_);
    }
    for (auto& action : running_) {
        action();
    }
    running_.clear();
}

} // namespace engine
