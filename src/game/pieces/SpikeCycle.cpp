/*
 * Works out the spikes' phase from the clock: it follows from the time since cycleStart_, and
 * holding the spikes back means moving that start. enabled() picks a random start, then each fixed
 * step checks for a hold-back before apply() puts the phase on the collider and renderer. shown_
 * keeps the phase last applied, which tells a rise that has begun from one that can still be held.
 */
#include "game/pieces/SpikeCycle.h"

#include "engine/GameObject.h"
#include "engine/World.h"
#include "game/pieces/PlatformTags.h"
#include "game/track/TrackStreams.h"

#include <algorithm>
#include <cmath>

namespace zelk {

void SpikeCycle::enabled() {
    if (!cube) {
        cube = world().findWithTag(tags::Player);
    }
    cycleStart_ =
        world().time().now() - streams::ownStream(world(), streams::spikePhase).range(0, period());
    shown_ = Phase::Down;
    const double now = world().time().now();
    if (phaseAt(now) == Phase::Tell && holdsBack()) {
        holdAtEndOfDown(now);
    }
    apply(now);
}

void SpikeCycle::fixedUpdate() {
    const double now = world().time().now();
    // Only a rise not yet shown is held: once the tell has been applied, shown_ is no longer Down
    // and the cycle runs on however close the cube comes.
    if (shown_ == Phase::Down && phaseAt(now) != Phase::Down && holdsBack()) {
        holdAtEndOfDown(now);
    }
    apply(now);
}

bool SpikeCycle::holdsBack() const {
    if (!cube || holdBackDistance <= 0) {
        return false;
    }
    const engine::Vec3 d = cube->position() - gameObject().position();
    return d.x * d.x + d.z * d.z < holdBackDistance * holdBackDistance;
}

void SpikeCycle::holdAtEndOfDown(double now) {
    // A hair before the tell: the first step after the hold-back ends begins it.
    cycleStart_ = now - static_cast<double>(downSeconds) + 1e-6;
}

double SpikeCycle::intoCycle(double time) const {
    const double p = static_cast<double>(period());
    // fmod keeps the sign of its dividend, so a time before cycleStart_ gives a negative rest:
    // with a period of 2.2, -0.5 becomes 1.7.
    const double into = std::fmod(time - cycleStart_, p);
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
    if (holdsBack()) {
        // No rise begins while the cube stays this close: only spikes already rising or up can
        // be up, and only until their cycle ends.
        // What the last step showed: between steps the clock can be past a held-back tell.
        if (shown_ == Phase::Down) {
            return true;
        }
        // Dates the current cycle's up phase: at now 10, 1.6 into a tuned cycle, the cycle began
        // at 8.4 and is up from 10.25 to 10.6.
        const double now = world().time().now();
        const double begun = now - intoCycle(now);
        const double upFrom = begun + static_cast<double>(downSeconds + tellSeconds);
        const double upTo = begun + static_cast<double>(period());
        return to <= upFrom || from >= upTo;
    }
    const double p = static_cast<double>(period());
    if (to - from >= p) {
        return false;
    }
    const double into = intoCycle(from);
    const double upStart = static_cast<double>(downSeconds + tellSeconds);
    // Tuned, up starts at 1.85: from 0.5 a span of 1 ends at 1.5 and is harmless, from 1.0 it ends
    // at 2.0 and is not.
    const double end = into + (to - from);
    // Up occupies [upStart, p) of every cycle.
    if (into >= upStart) {
        return false;
    }
    return end < upStart;
}

void SpikeCycle::apply(double time) {
    const Phase phase = phaseAt(time);
    shown_ = phase;
    if (hazard) {
        hazard->setEnabled(phase == Phase::Up);
    }
    if (!spikes) {
        return;
    }
    spikes->visible = phase != Phase::Down;
    spikes->material = phase == Phase::Up ? upMaterial : tellMaterial;
    float rise = 1.0f;
    // Halfway through the tell the default fractions give 0.33 + 0.42 * 0.5 = 0.54 of
    // raisedHeight.
    if (phase == Phase::Tell && tellSeconds > 0) {
        const float into = static_cast<float>(intoCycle(time)) - downSeconds;
        rise =
            tellRiseFrom + (tellRiseTo - tellRiseFrom) * std::clamp(into / tellSeconds, 0.0f, 1.0f);
    }
    spikes->offset.y = raisedHeight * rise;
}

} // namespace zelk
