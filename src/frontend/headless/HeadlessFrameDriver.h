#pragma once
// The headless front end's frame driver: runs the world's frame loop, draws nothing.

#include "frontend/FrameDriver.h"

namespace engine {
class World;
}

namespace zelk::headless {

class HeadlessFrameDriver : public FrameDriver {
public:
    explicit HeadlessFrameDriver(engine::World& world) : world_(world) {}
    void runFrame(float realDeltaTime) override;

private:
    engine::World& world_;
};

} // namespace zelk::headless
