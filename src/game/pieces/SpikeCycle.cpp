#include "game/pieces/SpikeCycle.h"

#include "engine/World.h"
#include "game/track/TrackStreams.h"

#include <cmath>

namespace zelk {

void SpikeCycle::enabled() {
    cycleStart_ =
        world().time().now() - streams::ownStream(world(), streams::spikePhase).range(0, period());
    apply(phaseAt(world().time().now()));
}

void SpikeCycle::fixedUpdate() {
    apply(phaseAt(world().time().now()));
}

SpikeCycle::Phase SpikeCycle::phaseAt(double time) const {
    const double p = static_cast<double>(period());
    double into = std::fmod(time - cycleStart_, p);
    if (into < 0) {
        into += p;
    }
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
    if (to - from >= p) {
        return false;
    }
    double into = std::fmod(from - cycleStart_, p);
    if (into < 0) {
        into += p;
    }
    const double upStart = static_cast<double>(downSeconds + tellSeconds);
    const double end = into + (to - from);
    // Up occupies [upStart, p) of every cycle.
    if (into >= upStart) {
        return false;
    }
    return end < upStart;
}

void SpikeCycle::apply(Phase phase) {
    if (hazard) {
        hazard->enabled = phase == Phase::Up;
    }
    if (spikes) {
        spikes->visible = phase != Phase::Down;
        spikes->offset.y = phase == Phase::Up ? raisedHeight : raisedHeight * 0.35f;
        spikes->material = phase == Phase::Up ? upMaterial : tellMaterial;
    }
}

} // namespace zelk
