#pragma once
// A pickup that shows itself on about three quarters of its platform's lays and, a fifth of a
// second after the cube enters it, bursts into its activation effect and hides.

#include "engine/Behaviour.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
}

namespace zelk {

class DisableTriggerJibun : public engine::Behaviour {
public:
    engine::GameObject* jibunGO = nullptr;      // the visible pickup, a child of this piece
    engine::GameObject* ActivationPS = nullptr; // the burst shown in its place
    engine::WaitForSeconds DisablingWFS{0.2f};

    void enabled() override;
    void triggerEnter(engine::GameObject& other) override;

    engine::Routine ActivateCO();
};

} // namespace zelk
