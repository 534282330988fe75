#pragma once
// The charging platform's charge: while the cube stands in its volume with the control held,
// the charge runs down over one second of holding, shown by colour; when it is used up the
// charging ends, the particles go and the spikes come up.

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {
class Animator;
class GameObject;
class MeshRenderer;
struct Material;
struct ParticleSystem;
} // namespace engine

namespace zelk {

class PlayerController;

class ChargingPlatformJibun : public engine::Behaviour {
public:
    PlayerController* thePlayah = nullptr; // found by tag at creation when not set
    engine::MeshRenderer* jibunRenderer = nullptr;
    engine::Material* jibunMat = nullptr; // the renderer's own material instance
    engine::ParticleSystem* PS = nullptr;
    engine::ParticleSystem* PSsettings = nullptr; // the effect whose start colour is set
    engine::GameObject* PSGO = nullptr;
    engine::GameObject* chargingSpikeGO = nullptr;
    engine::Animator* chargingSpikeAnim = nullptr;

    bool charging = false;
    float timeLeft = 1;
    float chargingHealth = 0;
    engine::Colour colorStart, colorMiddle, colorMiddle2, colorEnd, colorPurple;
    float GlobalDeltaTime = 0;

    void created() override;
    void enabled() override;
    void update() override;
    void triggerEnter(engine::GameObject& other) override;
    void triggerExit(engine::GameObject& other) override;

private:
    void setAmbient(engine::Colour colour);
    void setParticleColour(engine::Colour colour);
};

} // namespace zelk
