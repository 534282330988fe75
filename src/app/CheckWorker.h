#pragma once
// A thread of its own for work too slow for a frame (re-simulating a downloaded ghost to check
// it): jobs run one at a time, in order; a job hands its result to the main thread itself
// (through the world's main-thread queue). The thread starts with the first job; the end of the
// launch drops the jobs not yet started and waits for the one running.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace zelk {

class CheckWorker {
public:
    CheckWorker() = default;
    ~CheckWorker();
    CheckWorker(const CheckWorker&) = delete;
    CheckWorker& operator=(const CheckWorker&) = delete;

    void run(std::function<void()> job);
    // Blocks until every job handed over has run, or `seconds` pass. For the console.
    bool waitIdle(double seconds);

private:
    void work();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace zelk
