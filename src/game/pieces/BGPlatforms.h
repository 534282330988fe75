#pragma once
// Now and then shows a pair of side cubes at fixed places low beside the start of the track.

#include "engine/Behaviour.h"
#include "engine/Math.h"

#include <array>

namespace engine {
class GameObject;
}

namespace zelk {

class PlatformManager;

class BGPlatforms : public engine::Behaviour {
public:
    std::array<engine::GameObject*, 2> SideZelks{};
    std::array<engine::GameObject*, 2> SideZelksXform{};
    engine::Vec3 tempoVect1{0, 0, 0};
    engine::Vec3 tempoVect2{0, 0, 0};
    float tempoFloat1 = 0;
    float tempoFloat2 = 0;
    PlatformManager* thePlatformManager = nullptr; // found by tag at creation when not set

    void created() override;
    void enabled() override;
};

} // namespace zelk
