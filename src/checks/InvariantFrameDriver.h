#pragma once
// A frame driver that closes (so a console script stops) at the first invariant violation.

#include "checks/InvariantChecker.h"
#include "frontend/FrameDriver.h"

namespace zelk::checks {

class InvariantFrameDriver : public FrameDriver {
public:
    InvariantFrameDriver(FrameDriver& inner, const InvariantChecker& checker)
        : inner_(inner), checker_(checker) {}
    void runFrame(float realDeltaTime) override { inner_.runFrame(realDeltaTime); }
    bool open() const override { return inner_.open() && checker_.ok(); }
    bool screenshot(const std::string& path, std::string& error) override {
        return inner_.screenshot(path, error);
    }

private:
    FrameDriver& inner_;
    const InvariantChecker& checker_;
};

} // namespace zelk::checks
