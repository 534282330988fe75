#pragma once
// Lights a platform's mark (the arrow of a turn, the ramp of a jump) while the window it stands
// for is open and the cube is at this platform, so the player sees when a press will act.
// Presentation only: it reads the cube's window flags and writes its own renderer's material.

#include "engine/Behaviour.h"

namespace engine {
class MeshRenderer;
struct Material;
} // namespace engine

namespace zelk {

class PlayerController;

enum class CueWindow { TurnRight, TurnLeft, JumpUp, JumpDown };

class WindowCue : public engine::Behaviour {
public:
    CueWindow window = CueWindow::TurnRight;
    engine::MeshRenderer* mark = nullptr;
    const engine::Material* normal = nullptr;
    const engine::Material* lit = nullptr;
    float reach = 1.5f;      // how near (across the ground) the cube must be to this platform
    float litGrowth = 1.55f; // a lit mark spreads out from under the cube that sits on it

    void start() override;
    void lateUpdate() override;

private:
    const PlayerController* player_ = nullptr;
    float baseX_ = 0, baseZ_ = 0;
};

} // namespace zelk
