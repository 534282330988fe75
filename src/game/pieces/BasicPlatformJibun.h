#pragma once
// The behaviour every platform carries: its tag and look when laid, the touch report that makes
// the generator lay the next platform, and the end of its life: a while after it is laid or
// touched it sinks, becomes a death zone and then disables itself, back into its pool.

#include "engine/Behaviour.h"
#include "engine/Routine.h"

#include <array>
#include <cstdint>

namespace engine {
class Animator;
class GameObject;
class MeshRenderer;
struct Material;
} // namespace engine

namespace zelk {

class PlatformManager;

class BasicPlatformJibun : public engine::Behaviour {
public:
    std::int32_t PlatformNombor = 0; // chooses the tag; 8 is the charging platform
    engine::GameObject* jibunGO = nullptr;
    engine::Animator* jibunAnim = nullptr;
    PlatformManager* thePlatformManager = nullptr;     // found by tag at creation when not set
    std::array<const engine::Material*, 3> jibunMAT{}; // normal, touched, sinking
    engine::MeshRenderer* jibunRenderer = nullptr;

    engine::WaitForSeconds DeactivateJibunp85WFS{4.45f};
    engine::WaitForSeconds DeactivateJibun1WFS{5.0f};
    engine::WaitForSeconds DeactivateJibun1p5WFS{8.5f};
    engine::WaitForSeconds DeactivateJibunJiShinWFS{2.6f};
    engine::WaitForSeconds DeactivateJibunJiShin2WFS{10.0f};

    void created() override;
    void enabled() override;
    void collisionEnter(engine::GameObject& other) override;

    engine::Routine AnimatorDesu();
    engine::Routine TouchCO();

private:
    void sink();
    void setMaterial(std::size_t index);
    bool runHasBegun() const;
};

} // namespace zelk
