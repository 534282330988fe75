/*
 * Hands replays to worker threads through one bounded queue. Each accepted caller gets a future; a
 * worker takes the oldest job, runs checkRun without the lock and fulfils the promise. The mutex
 * guards the queue and the stopping flag.
 */
#include "server/verify/VerifierPool.h"

#include <algorithm>

namespace zelk::server {

VerifierPool::VerifierPool(const Settings& gameSettings, unsigned workers, unsigned queuePerWorker)
    : gameSettings_(gameSettings) {
    if (workers == 0) {
        workers = std::max(1u, std::thread::hardware_concurrency());
    }
    // Limits waiting jobs, not running ones: 4 workers with queuePerWorker 0 still give 4 places.
    capacity_ = static_cast<std::size_t>(workers) * std::max(1u, queuePerWorker);
    for (unsigned i = 0; i < workers; ++i) {
        threads_.emplace_back([this] { work(); });
    }
}

VerifierPool::~VerifierPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_) {
        t.join();
    }
}

std::optional<std::future<CheckedRun>> VerifierPool::trySubmit(std::vector<std::uint8_t> replay) {
    std::future<CheckedRun> result;
    {
        std::lock_guard lock(mutex_);
        if (queue_.size() >= capacity_ || stopping_) {
            return std::nullopt;
        }
        queue_.push_back(Job{std::move(replay), {}});
        // Taken under the lock, since a worker may move the job away once it is released.
        result = queue_.back().result.get_future();
    }
    ready_.notify_one();
    return result;
}

void VerifierPool::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // Tested instead of stopping_, so jobs queued before the shutdown still run.
            if (queue_.empty()) {
                return; // stopping, nothing left
            }
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        try {
            job.result.set_value(checkRun(job.replay, gameSettings_));
        } catch (...) {
            job.result.set_exception(std::current_exception());
        }
    }
}

} // namespace zelk::server
