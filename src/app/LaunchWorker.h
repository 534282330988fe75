#pragma once
// A piece of the launch run on its own thread while the main thread does another: finish()
// waits for it and throws what it threw. The destructor waits too (without throwing), so what
// the work writes to may be declared before the worker and outlives it. Without a thread to
// spare the work runs at once, on the calling thread.

#include <exception>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>

namespace zelk {

class LaunchWorker {
public:
    explicit LaunchWorker(std::function<void()> work) : work_(std::move(work)) {
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            run();
        }
    }
    ~LaunchWorker() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    LaunchWorker(const LaunchWorker&) = delete;
    LaunchWorker& operator=(const LaunchWorker&) = delete;

    void finish() {
        if (thread_.joinable()) {
            thread_.join();
        }
        if (failure_) {
            std::rethrow_exception(std::exchange(failure_, nullptr));
        }
    }

private:
    void run() {
        try {
            work_();
        } catch (...) {
            failure_ = std::current_exception();
        }
    }

    std::function<void()> work_;
    std::exception_ptr failure_;
    std::thread thread_;
};

} // namespace zelk
