#pragma once
// The time a signed request is judged by. The server reads the system clock; tests hand in
// their own, so no test depends on when it runs.

#include <chrono>
#include <cstdint>

namespace zelk::server {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t nowSeconds() const = 0; // since the Unix epoch
};

class SystemClock : public Clock {
public:
    std::int64_t nowSeconds() const override {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};

} // namespace zelk::server
