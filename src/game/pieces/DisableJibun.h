#pragma once
// Switches an object off one second after it is enabled (a one-shot effect).

#include "engine/Behaviour.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
}

namespace zelk {

class DisableJibun : public engine::Behaviour {
public:
    engine::GameObject* jibunGO = nullptr;
    engine::WaitForSeconds disablingTimerWFS{1.0f};

    void enabled() override;
    engine::Routine DisableJibunCO();
};

} // namespace zelk
