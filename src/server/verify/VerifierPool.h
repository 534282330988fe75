#pragma once
// Re-simulates submitted replays on a fixed set of worker threads, so verification never runs
// on the threads that answer HTTP and at most a bounded number of replays wait at once.

#include "config/Settings.h"
#include "server/verify/RunCheck.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zelk::server {

class VerifierPool {
public:
    // `workers` 0: one per hardware thread. At most `workers * queuePerWorker` replays wait.
    VerifierPool(const Settings& gameSettings, unsigned workers, unsigned queuePerWorker);
    VerifierPool(const VerifierPool&) = delete;
    VerifierPool& operator=(const VerifierPool&) = delete;
    ~VerifierPool();

    // Empty when the queue is full: the caller answers "busy" rather than wait without bound.
    std::optional<std::future<CheckedRun>> trySubmit(std::vector<std::uint8_t> replay);

    unsigned workers() const { return static_cast<unsigned>(threads_.size()); }

private:
    struct Job {
        std::vector<std::uint8_t> replay;
        std::promise<CheckedRun> result;
    };
    void work();

    const Settings gameSettings_;
    std::size_t capacity_;
    std::deque<Job> queue_;
    std::mutex mutex_;
    std::condition_variable ready_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace zelk::server
