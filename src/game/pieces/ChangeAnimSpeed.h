#pragma once
// Gives an animation a random playback speed at every enable, so repeated pieces do not move in
// step.

#include "engine/Behaviour.h"

namespace engine {
class Animator;
}

namespace zelk {

class ChangeAnimSpeed : public engine::Behaviour {
public:
    engine::Animator* jibunAnim = nullptr;
    float randomSpeed = 0;

    void enabled() override;
};

} // namespace zelk
