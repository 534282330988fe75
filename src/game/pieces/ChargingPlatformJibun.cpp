/*
 * Runs the charge a platform gives while the player stands in its trigger and holds down. Each
 * enable resets the timer, colours, particles and spike; the trigger events set charging, and
 * update spends timeLeft and shifts the colours. When the time runs out, the particles stop and
 * the spike appears. Letting go only pauses the timer, which is refilled at the next enable.
 */
#include "game/pieces/ChargingPlatformJibun.h"

#include "engine/World.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"
#include "game/track/TrackStreams.h"

namespace zelk {

void ChargingPlatformJibun::created() {
    if (!thePlayah) {
        if (engine::GameObject* found = world().findWithTag(tags::Player)) {
            thePlayah = found->behaviour<PlayerController>();
        }
    }
    if (jibunRenderer) {
        jibunMat = &jibunRenderer->instanceMaterial();
    }
    PSsettings = PS;
}

void ChargingPlatformJibun::enabled() {
    // The sinking look of the copy's last life replaced the renderer's material; a fresh charge
    // shows its own colours again instead of looking like a death zone.
    if (jibunRenderer && jibunMat) {
        jibunRenderer->material = jibunMat;
    }
    setAmbient(colorStart);
    timeLeft = 1;
    // Moves only the colour steps in update; the charge itself lasts 1 second whatever is drawn.
    chargingHealth = streams::ownStream(world(), streams::chargingHealth).range(0.5f, 4.0f);
    // Undoes the end of an earlier charge, which left the spike shown and the particles off.
    if (chargingSpikeGO) {
        chargingSpikeGO->setActive(false);
    }
    if (chargingSpikeAnim) {
        chargingSpikeAnim->setEnabled(false);
    }
    setParticleColour({1, 0.211f, 0.619f, 1});
    if (PSGO) {
        PSGO->setActive(true);
    }
}

void ChargingPlatformJibun::triggerEnter(engine::GameObject& other) {
    if (other.compareTag(tags::Player)) {
        charging = true;
    }
}

void ChargingPlatformJibun::triggerExit(engine::GameObject& other) {
    if (other.compareTag(tags::Player)) {
        charging = false;
        if (thePlayah) {
            thePlayah->chargingStation = false;
        }
    }
}

void ChargingPlatformJibun::update() {
    GlobalDeltaTime = world().time().deltaTime;
    if (!thePlayah || !thePlayah->holdingDown || !charging) {
        return;
    }
    // Tested before the division below, so timeLeft stays above 0 there and t below 1.
    if (timeLeft <= GlobalDeltaTime) {
        setAmbient(colorEnd);
        thePlayah->chargingStation = false;
        if (chargingSpikeGO) {
            chargingSpikeGO->setActive(true);
        }
        if (chargingSpikeAnim) {
            chargingSpikeAnim->setEnabled(true);
        }
        if (PSGO) {
            PSGO->setActive(false);
        }
        return;
    }
    const float t = GlobalDeltaTime / timeLeft;
    const float h = chargingHealth;
    // The steps scale with chargingHealth: at 1 the colours change at 0.6 and 0.3 seconds left. At
    // 4 the limits are 2.4 and 1.2, above the starting 1, so the last pair of colours is used from
    // the first frame.
    if (timeLeft > 0.6f * h) {
        setAmbient(engine::lerp(colorStart, colorMiddle, t));
        setParticleColour(engine::lerp(colorPurple, colorMiddle, t));
    } else if (timeLeft > 0.3f * h) {
        const engine::Colour c = engine::lerp(colorMiddle, colorMiddle2, t);
        setAmbient(c);
        setParticleColour(c);
    } else {
        const engine::Colour c = engine::lerp(colorMiddle2, colorEnd, t);
        setAmbient(c);
        setParticleColour(c);
    }
    timeLeft -= GlobalDeltaTime;
}

void ChargingPlatformJibun::setAmbient(engine::Colour colour) {
    if (jibunMat) {
        jibunMat->ambientColour = colour;
    }
}

void ChargingPlatformJibun::setParticleColour(engine::Colour colour) {
    if (PSsettings) {
        PSsettings->startColour = colour;
    }
}

} // namespace zelk
