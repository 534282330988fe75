#include "game/camera/FPSCountah.h"

#include "engine/World.h"

#include <cstdio>

namespace zelk {

void FPSCountah::start() {
    timeleft = updateInterval;
}

void FPSCountah::update() {
    const engine::Time& time = world().time();
    // A frame of no length has no rate; counting it would make the reading infinite.
    if (!(time.deltaTime > 0)) {
        return;
    }
    timeleft -= time.deltaTime;
    accum += time.timeScale / time.deltaTime;
    ++frames;
    if (timeleft > 0) {
        return;
    }
    fps = accum / static_cast<float>(frames);
    if (fpsBoi) {
        char text[48];
        std::snprintf(text, sizeof text, "%.2f FPS", static_cast<double>(fps));
        fpsBoi->text = text;
        fpsBoi->textColour = fps < 10 ? fpsRed : (fps < 30 ? fpsYellow : fpsGreen);
    }
    accum = 0;
    frames = 0;
    timeleft = updateInterval;
}

} // namespace zelk
