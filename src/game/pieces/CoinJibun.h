#pragma once
// A coin that shows itself on about a third of its platform's lays and vanishes a quarter of a
// second after the cube enters it. Counting the coin is the cube's own trigger handling.

#include "engine/Behaviour.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
}

namespace zelk {

class CoinJibun : public engine::Behaviour {
public:
    engine::GameObject* jibunGO = nullptr; // the coin itself, a child of this piece
    engine::WaitForSeconds disappearingActWFS{0.25f};

    void enabled() override;
    void triggerEnter(engine::GameObject& other) override;

    engine::Routine DisappearCO();
};

} // namespace zelk
