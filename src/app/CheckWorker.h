#pragma once
// Where work too slow for a frame runs (re-simulating a downloaded ghost to check it): jobs run
// one at a time, in order; a job hands its result to the main thread itself (through the
// world's main-thread queue). On the desktop they run on a thread of its own, started with the
// first job; the end of the launch drops the jobs not yet started and waits for the one running.
// The page has no threads: there each job runs on its own between two frames (a browser timer),
// so no frame waits for it, though the frame after it comes that much later.

#include <atomic>
#include <deque>
#include <functional>

#ifndef __EMSCRIPTEN__
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace zelk {

class CheckWorker {
public:
    CheckWorker() = default;
    ~CheckWorker();
    CheckWorker(const CheckWorker&) = delete;
    CheckWorker& operator=(const CheckWorker&) = delete;

    void run(std::function<void()> job);
    // Blocks until every job handed over has run, or `seconds` pass. For the console. In the
    // page, which cannot block, only says whether they have.
    bool waitIdle(double seconds);
    // How long the last job took, in milliseconds (0 before the first).
    double lastJobMilliseconds() const { return lastJobMilliseconds_.load(); }

private:
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    std::atomic<double> lastJobMilliseconds_{0};
#ifdef __EMSCRIPTEN__
    void runOneLater();
    static void runOne(void* worker);
    bool scheduled_ = false;
    bool* alive_ = nullptr; // cleared when the worker goes: a timer already set finds it gone
#else
    void work();

    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::thread thread_;
#endif
};

} // namespace zelk
