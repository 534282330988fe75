#pragma once
// Draws a SceneBatch with OpenGL ES 3.0: a sky gradient, one instanced draw per mesh shape,
// the blob shadow, one instanced draw for all particles. Lighting is one sun plus sky light
// plus the material's ambient colour and emission; distance fog fades into the sky colour.
// At most 7 draw calls, whatever the number of objects. Buffers grow to the largest frame
// seen and are reused, so a steady frame allocates nothing.

#include "frontend/sdl/render/Meshes.h"
#include "frontend/sdl/render/SceneBatch.h"

#include <array>
#include <cstddef>
#include <string>

namespace zelk::window {

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Needs a current GL context. False with a reason when a shader does not build.
    bool init(std::string& error);
    // Clears and draws into the bound framebuffer of the given size. Returns the draw calls.
    int draw(const SceneBatch& batch, int width, int height);
    // Only the clear, for measuring the cost of the rest.
    void clearOnly(const SceneBatch& batch, int width, int height);

private:
    // Where each shape's instances start in the frame's upload; the last entry is the particles.
    using InstanceStarts = std::array<std::size_t, meshShapeCount + 1>;

    // The steps of draw, in order; each returns its draw calls.
    int drawSky(const SceneView& view);
    InstanceStarts uploadInstances(const SceneBatch& batch);
    int drawShapes(const SceneView& view, const InstanceStarts& starts);
    int drawShadow(const BlobShadow& shadow, const SceneView& view);
    int drawParticles(const InstanceStarts& starts);
    void pointInstances(std::size_t firstInstance);

    unsigned meshProgram_ = 0, skyProgram_ = 0, shadowProgram_ = 0;
    unsigned vao_ = 0, meshBuffer_ = 0, instanceBuffer_ = 0;
    unsigned skyVao_ = 0, quadBuffer_ = 0;
    std::size_t instanceCapacity_ = 0;
    MeshSet meshes_;
    std::vector<MeshInstance> upload_;
    int uViewProjection_ = -1, uLight_ = -1, uCamera_ = -1, uFogColour_ = -1, uFog_ = -1;
    int uSkyTop_ = -1, uSkyBottom_ = -1;
    int uShadowViewProjection_ = -1, uShadowCentre_ = -1, uShadowRadius_ = -1, uShadowAlpha_ = -1;
};

} // namespace zelk::window
