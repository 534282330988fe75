#pragma once
// The spike platform's hazard. The spikes cycle on their own clock: down (harmless, hidden in
// the platform), a tell (the tips come out glowing and rise steadily; still harmless), then up
// (a solid volume tagged "DeathZone": touching it ends the run). A player sees them coming and
// waits for the next down phase, which is what a stop is for. Each lay starts the cycle at a
// random point so that neighbouring spikes do not move in step.
//
// Spikes never begin to rise while the cube is within `holdBackDistance` of them (across the
// ground, whatever the heights): the cycle waits at the end of its down phase. So the tips are
// always first seen far enough ahead that a stop made within a reaction time lands short of them,
// and a cube that has come close, or stands on them, is never caught by a rise it could not
// have stopped for.

#include "engine/Behaviour.h"

namespace engine {
class BoxCollider;
class GameObject;
class MeshRenderer;
struct Material;
} // namespace engine

namespace zelk {

class SpikeCycle : public engine::Behaviour {
public:
    enum class Phase { Down, Tell, Up };

    // The phases' lengths as the game is tuned (SceneTuning.h says why), the scene's defaults.
    static constexpr float tunedDownSeconds = 1.4f;
    static constexpr float tunedTellSeconds = 0.45f;
    static constexpr float tunedUpSeconds = 0.35f;
    float downSeconds = tunedDownSeconds;
    float tellSeconds = tunedTellSeconds;
    float upSeconds = tunedUpSeconds;
    float holdBackDistance = 0.0f;
    float raisedHeight = 0.0f; // renderer offset when up
    // Through the tell the offset rises from the first to the second fraction of raisedHeight:
    // the tips stand a third of the way out from the tell's first step, so the warning is
    // seen at once, and rise on to warn that the stand is coming.
    float tellRiseFrom = 0.33f;
    float tellRiseTo = 0.75f;
    const engine::GameObject* cube = nullptr; // found by its tag at the first lay when unset
    engine::BoxCollider* hazard = nullptr;
    engine::MeshRenderer* spikes = nullptr;
    const engine::Material* upMaterial = nullptr;
    const engine::Material* tellMaterial = nullptr;

    void enabled() override;
    void fixedUpdate() override;

    float period() const { return downSeconds + tellSeconds + upSeconds; }
    Phase phaseAt(double time) const;
    // True when the spikes are never up between the two times. While the cube is close, for a
    // cube that stays close until `to` (one crossing them).
    bool harmlessBetween(double from, double to) const;
    bool holdsBack() const; // the cube is close enough that no rise may begin

private:
    // How far into its cycle `time` is, in seconds.
    double intoCycle(double time) const;
    void apply(double time);
    void holdAtEndOfDown(double now);
    double cycleStart_ = 0;
    Phase shown_ = Phase::Down;
};

} // namespace zelk
