#pragma once
// Everything the 3D pass draws in one frame, gathered from the world on the CPU: one instance
// list per mesh shape (so every shape is one instanced draw, whatever the number of
// platforms), the particles, the cube's blob shadow and the camera. No GL here, so tests can
// check what would be drawn. Lists are cleared and refilled; their memory is kept.

#include "engine/Math.h"
#include "engine/Rendering.h"

#include <array>
#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

namespace engine {
class World;
class GameObject;
} // namespace engine

namespace zelk::window {

// Laid out as the instance attributes of the mesh shader read it.
struct MeshInstance {
    float position[3];
    float scale[3];
    float rotation[9]; // columns of the rotation matrix
    float colour[4];
    float ambient[4]; // ambient colour; .w is the emission
};

struct BlobShadow {
    bool visible = false;
    glm::vec3 centre{0};
    float radius = 0;
    float alpha = 0;
};

struct SceneView {
    glm::mat4 viewProjection{1};
    glm::vec3 cameraPosition{0};
    glm::vec3 background{0.1f, 0.1f, 0.15f};
    float fogStart = 30, fogEnd = 80;
};

inline constexpr std::size_t meshShapeCount = 7;

class SceneBatch {
public:
    static constexpr std::size_t maxParticlesPerSystem = 48;
    static constexpr std::size_t maxParticles = 2048;

    SceneBatch();

    void build(engine::World& world, float aspect);
    // After build: a translucent cube, the size of the player's, at `position` (a ghost).
    void addGhost(engine::Vec3 position);

    const std::vector<MeshInstance>& shape(engine::MeshShape s) const {
        return shapes_[static_cast<std::size_t>(s)];
    }
    const std::vector<MeshInstance>& particles() const { return particles_; }
    const BlobShadow& shadow() const { return shadow_; }
    const SceneView& view() const { return view_; }

    // The rotation the renderer gives an object with these world angles (degrees): yaw about
    // Y, pitch about X, roll about Z, applied roll first, as the scene's angles mean.
    static glm::mat3 rotationFromEuler(engine::Vec3 degrees);

private:
    void addRenderer(const engine::GameObject& object, double time);
    // `index`: the object's place in the world's objects, which seeds the particles' layout.
    void addParticles(const engine::GameObject& object, const engine::ParticleSystem& ps,
                      std::size_t index);
    void findShadow();
    void setCamera(const engine::GameObject* cameraObject, float aspect);

    std::array<std::vector<MeshInstance>, meshShapeCount> shapes_;
    std::vector<MeshInstance> particles_;
    BlobShadow shadow_;
    SceneView view_;
    const engine::GameObject* player_ = nullptr;
};

} // namespace zelk::window
