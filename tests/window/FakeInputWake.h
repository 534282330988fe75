#pragma once
// Input that comes at set moments of a fake pacer clock's time: waiting for it moves that
// clock on to the next arrival, as a poll() on the display's connection would.

#include "frontend/sdl/PumpingPacerClock.h"

#include <cstddef>
#include <vector>

namespace zelk::window {

class FakeInputWake : public InputWake {
public:
    // `clockTime` is the fake clock's time.
    explicit FakeInputWake(double& clockTime) : t_(clockTime) {}

    std::vector<double> arrivals; // in order
    std::vector<double> readAt;   // when each arrival was pumped
    bool waitable = true;
    double padAt = 0;    // when a pad is plugged in (0: never); from then on it cannot be waited on
    double wakeLate = 0; // how late a wait ends (a loaded machine)
    int waits = 0, pumps = 0;

    void pump() override {
        ++pumps;
        while (readAt.size() < arrivals.size() && arrivals[readAt.size()] <= t_) {
            readAt.push_back(t_);
        }
    }
    bool canWait() override { return waitable && (padAt == 0 || t_ < padAt); }
    bool waitForInput(double seconds) override {
        ++waits;
        const std::size_t next = readAt.size();
        if (next < arrivals.size() && arrivals[next] <= t_ + seconds) {
            t_ = (arrivals[next] > t_ ? arrivals[next] : t_) + wakeLate;
            return true;
        }
        t_ += seconds + wakeLate;
        return false;
    }

private:
    double& t_;
};

} // namespace zelk::window
