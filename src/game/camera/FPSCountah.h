#pragma once
// Shows the average frame rate of each measuring interval on a label, coloured by how good it
// is: red below 10, yellow below 30, green from 30.

#include "engine/Behaviour.h"
#include "engine/Math.h"

#include <cstdint>

namespace engine {
class UiElement;
}

namespace zelk {

inline constexpr engine::Colour fpsRed{1, 0, 0, 1};
inline constexpr engine::Colour fpsYellow{1, 0.92f, 0.016f, 1};
inline constexpr engine::Colour fpsGreen{0, 1, 0, 1};

class FPSCountah : public engine::Behaviour {
public:
    float updateInterval = 0.5f; // seconds of game time

    void start() override;
    void update() override;

private:
    float accum = 0;
    std::int32_t frames = 0;
    float timeleft = 0;

public:
    engine::UiElement* fpsBoi = nullptr;
    float fps = 0;
};

} // namespace zelk
