#pragma once
// Now and then shows a loose cube a few units beside its platform, on the outside of the
// generator's heading.

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
}

namespace zelk {

class BasicPlatformJibun;

class BGCubeManager : public engine::Behaviour {
public:
    BasicPlatformJibun* theJibunBasic = nullptr;
    engine::GameObject* cube = nullptr;
    engine::GameObject* cubeXform = nullptr;
    engine::Vec3 tempoVect{0, 0, 0};

    void enabled() override;
};

} // namespace zelk
