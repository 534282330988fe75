#pragma once
// The spike platform's hazard. The spikes cycle on their own clock: down (harmless, hidden in
// the platform), a tell (the tips come out glowing and rise steadily; still harmless), then up
// (a solid volume tagged "DeathZone": touching it ends the run). A player sees them coming and
// waits for the next down phase, which is what a stop is for. Each lay starts the cycle at a
// random point so that neighbouring spikes do not move in step.

#include "engine/Behaviour.h"

namespace engine {
class BoxCollider;
class MeshRenderer;
struct Material;
} // namespace engine

namespace zelk {

class SpikeCycle : public engine::Behaviour {
public:
    enum class Phase { Down, Tell, Up };

    float downSeconds = 1.0f;
    float tellSeconds = 0.3f;
    float upSeconds = 0.5f;
    float raisedHeight = 0.0f; // renderer offset when up
    // Through the tell the offset rises from the first to the second fraction of raisedHeight.
    float tellRiseFrom = 0.06f;
    float tellRiseTo = 0.7f;
    engine::BoxCollider* hazard = nullptr;
    engine::MeshRenderer* spikes = nullptr;
    const engine::Material* upMaterial = nullptr;
    const engine::Material* tellMaterial = nullptr;

    void enabled() override;
    void fixedUpdate() override;

    float period() const { return downSeconds + tellSeconds + upSeconds; }
    Phase phaseAt(double time) const;
    // True when the spikes are never up between the two times.
    bool harmlessBetween(double from, double to) const;

private:
    // How far into its cycle `time` is, in seconds.
    double intoCycle(double time) const;
    void apply(double time);
    double cycleStart_ = 0;
};

} // namespace zelk
