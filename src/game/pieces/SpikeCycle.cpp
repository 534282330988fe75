/*
 * Derives the spikes' state from the clock alone: the time since cycleStart_, wrapped to one
 * period, gives the phase, and apply() writes that phase to the collider and renderer. No phase is
 * stored, so harmlessBetween() can answer for future times with the same arithmetic. With the
 * default lengths, Down runs from 0 to 1.0, Tell to 1.3 and Up to 1.8 seconds.
 */
#include "game/pieces/SpikeCycle.h"

#include "engine/World.h"
#include "game/track/TrackStreams.h"

#include <algorithm>
#include <cmath>

namespace zelk {

void SpikeCycle::enabled() {
    // The start is set up to one period in the past, so the cycle is already part-way through at
    // the lay.
    cycleStart_ =
        world().time().now() - streams::ownStream(world(), streams::spikePhase).range(0, period());
    apply(world().time().now());
}

void SpikeCycle::fixedUpdate() {
    apply(world().time().now());
}

double SpikeCycle::intoCycle(double time) const {
    const double p = static_cast<double>(period());
    const double into = std::fmod(time - cycleStart_, p);
    // fmod keeps the sign of its first operand, so a time before cycleStart_ comes out negative:
    // -0.3 with a period of 1.8 becomes 1.5.
    return into < 0 ? into + p : into;
}

SpikeCycle::Phase SpikeCycle::phaseAt(double time) const {
    const double into = intoCycle(time);
    if (into < downSeconds) {
        return Phase::Down;
    }
    if (into < downSeconds + tellSeconds) {
        return Phase::Tell;
    }
    return Phase::Up;
}

bool SpikeCycle::harmlessBetween(double from, double to) const {
    if (to < from) {
        return true;
    }
    const double p = static_cast<double>(period());
    // A span of a full period or more must meet an Up phase. For shorter ones, the first Up start
    // is the only one to check: from 0.9 into the cycle, 0.3 seconds end at 1.2 and are harmless,
    // while 0.5 end at 1.4, past 1.3.
    if (to - from >= p) {
        return false;
    }
    const double into = intoCycle(from);
    const double upStart = static_cast<double>(downSeconds + tellSeconds);
    const double end = into + (to - from);
    // Up occupies [upStart, p) of every cycle.
    if (into >= upStart) {
        return false;
    }
    return end < upStart;
}

void SpikeCycle::apply(double time) {
    const Phase phase = phaseAt(time);
    if (hazard) {
        hazard->enabled = phase == Phase::Up;
    }
    if (!spikes) {
        return;
    }
    spikes->visible = phase != Phase::Down;
    spikes->material = phase == Phase::Up ? upMaterial : tellMaterial;
    float rise = 1.0f;
    if (phase == Phase::Tell && tellSeconds > 0) {
        // Halfway through the tell the fraction is 0.5, which with the defaults gives 0.06 + 0.64
        // * 0.5 = 0.38 of raisedHeight.
        const float into = static_cast<float>(intoCycle(time)) - downSeconds;
        rise =
            tellRiseFrom + (tellRiseTo - tellRiseFrom) * std::clamp(into / tellSeconds, 0.0f, 1.0f);
    }
    spikes->offset.y = raisedHeight * rise;
}

} // namespace zelk
