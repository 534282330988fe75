/*
 * Passes the frame length straight to the world and draws nothing.
 */
#include "frontend/headless/HeadlessFrameDriver.h"

#include "engine/World.h"

namespace zelk::headless {

void HeadlessFrameDriver::runFrame(float realDeltaTime) {
    world_.runFrame(realDeltaTime);
}

} // namespace zelk::headless
