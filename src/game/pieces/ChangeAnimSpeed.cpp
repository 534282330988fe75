/*
 * Draws a playback speed between 0.75 and 1.5 from the glideSpeed stream at each enable.
 */
#include "game/pieces/ChangeAnimSpeed.h"

#include "engine/World.h"
#include "game/track/TrackStreams.h"

namespace zelk {

void ChangeAnimSpeed::enabled() {
    randomSpeed = streams::ownStream(world(), streams::glideSpeed).range(0.75f, 1.5f);
    if (jibunAnim) {
        jibunAnim->setSpeed(randomSpeed);
    }
}

} // namespace zelk
