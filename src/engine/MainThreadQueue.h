#pragma once
// Completion actions handed over by outside services, possibly from other threads, run on the
// main thread between frames in the order they were posted.

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    void post(std::function<void()> action);
    // Runs everything posted so far (actions posted while running wait for the next drain).
    void drain();

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::vector<std::function<void()>> running_;
};

} // namespace engine
