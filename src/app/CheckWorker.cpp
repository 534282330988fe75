/*
 * Runs queued jobs one at a time in the order they came, in one of two ways chosen at compile
 * time. In the browser a timer callback runs one job and then sets the timer for the next;
 * elsewhere a single thread loops over the queue, with the queue and the busy and stopping flags
 * guarded by one mutex. In both, busy_ covers the time when a job has left the queue but has not
 * finished, so idle means an empty queue and busy_ false.
 */
#include "app/CheckWorker.h"

#include <chrono>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace zelk {

#ifdef __EMSCRIPTEN__

// The browser's timer holds a flag of its own (the worker may be gone when it fires).
struct PendingRun {
    CheckWorker* worker;
    bool* alive;
};

CheckWorker::~CheckWorker() {
    jobs_.clear();
    if (alive_) {
        *alive_ = false; // the timer set frees it
    }
}

void CheckWorker::run(std::function<void()> job) {
    jobs_.push_back(std::move(job));
    runOneLater();
}

bool CheckWorker::waitIdle(double) {
    return jobs_.empty() && !busy_;
}

void CheckWorker::runOneLater() {
    // One timer at most is outstanding: jobs added while it is pending wait in the queue, and
    // runOne sets the next timer after each job.
    if (scheduled_ || jobs_.empty()) {
        return;
    }
    scheduled_ = true;
    alive_ = new bool(true);
    emscripten_async_call(&CheckWorker::runOne, new PendingRun{this, alive_}, 0);
}

void CheckWorker::runOne(void* held) {
    const auto* pending = static_cast<PendingRun*>(held);
    // The flag is read before the worker is touched, because the worker may already be destroyed;
    // the flag and the holder are freed here in either case.
    CheckWorker* worker = *pending->alive ? pending->worker : nullptr;
    delete pending->alive;
    delete pending;
    if (!worker) {
        return;
    }
    worker->alive_ = nullptr;
    // Cleared before the job runs, so a job that calls run can set the next timer itself; the
    // runOneLater at the end then finds it set and does nothing.
    worker->scheduled_ = false;
    if (worker->jobs_.empty()) {
        return;
    }
    std::function<void()> job = std::move(worker->jobs_.front());
    worker->jobs_.pop_front();
    worker->busy_ = true;
    const double start = emscripten_get_now();
    job();
    worker->lastJobMilliseconds_ = emscripten_get_now() - start;
    worker->busy_ = false;
    worker->runOneLater();
}

#else

CheckWorker::~CheckWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    changed_.notify_all();
    // No thread exists if no job was ever handed over. Otherwise this waits for the running job,
    // since the loop looks at stopping_ only between jobs.
    if (thread_.joinable()) {
        thread_.join();
    }
}

void CheckWorker::run(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // Tested under the lock, so two callers handing over first jobs cannot both start a
        // thread.
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { work(); });
        }
    }
    changed_.notify_all();
}

bool CheckWorker::waitIdle(double seconds) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                             [&] { return jobs_.empty() && !busy_; });
}

void CheckWorker::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            // Clearing busy_ under the lock and then notifying wakes waitIdle after each job; on
            // the first pass it changes nothing.
            busy_ = false;
            changed_.notify_all();
            changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
        }
        // The lock is released by now, so run can queue more jobs while this one works.
        const auto start = std::chrono::steady_clock::now();
        job();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        lastJobMilliseconds_ = took.count();
    }
}

#endif

} // namespace zelk
