#pragma once
// A thread of its own that runs jobs one at a time, in order, started with the first job: the
// online client's requests, and the desktop's checks of downloaded ghosts. Stopping drops the
// jobs not yet started and waits for the one running. Not in the page, which has no threads.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace zelk::online {

class JobThread {
public:
    JobThread() = default;
    ~JobThread() { stop(); }
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    void post(std::function<void()> job);
    // Blocks until every job posted has run, or `seconds` pass; says whether they have.
    bool waitIdle(double seconds);
    // Drops the jobs not yet started; the running one ends on its own (see stop).
    void requestStop();
    // requestStop, then waits for the running job. Safe to call again.
    void stop();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace zelk::online
