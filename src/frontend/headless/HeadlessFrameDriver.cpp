#include "frontend/headless/HeadlessFrameDriver.h"

#include "engine/World.h"

namespace zelk::console {

void HeadlessFrameDriver::runFrame(float realDeltaTime) {
    world_.runFrame(realDeltaTime);
}

} // namespace zelk::console
