/*
 * Runs posted jobs one after another on a single thread that the first post starts. The mutex
 * covers the queue and the two flags, and one condition variable serves both directions: it wakes
 * the worker when there is work and wakes waitIdle when the worker falls idle.
 */
#include "online/JobThread.h"

#include <chrono>

namespace zelk::online {

void JobThread::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        jobs_.push_back(std::move(job));
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { work(); });
        }
    }
    changed_.notify_all();
}

bool JobThread::waitIdle(double seconds) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                             [&] { return jobs_.empty() && !busy_; });
}

void JobThread::requestStop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    changed_.notify_all();
}

void JobThread::stop() {
    requestStop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void JobThread::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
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
        // Runs without the lock, so a job may itself post another, and other threads can post or
        // request a stop meanwhile.
        job();
    }
}

} // namespace zelk::online
