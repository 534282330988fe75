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
    if (!(time.deltaTime > 0) || !(time.unscaledDeltaTime > 0)) {
        return;
    }
    timeleft -= time.deltaTime;
    // The frame's rate in frames per real second, from its real length: the time scale may
    // have changed during this frame (a menu opening or a resume easing back) after the
    // frame's game length was taken, and the scale over that length would then be off by
    // up to ten thousand times.
    accum += 1.0f / time.unscaledDeltaTime;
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
