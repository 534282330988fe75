#pragma once
// Draws a SceneBatch with OpenGL ES 3.0, in the order of its DrawPlan: one instanced draw per
// mesh shape for the opaque instances (nearest first, back faces culled, no blending), then
// the sky gradient behind them (only where the depth buffer is still clear), the blob shadow,
// one instanced draw per shape for the transparent instances and one for all particles.
// Lighting is one sun plus sky light plus the material's ambient colour and emission; distance
// fog fades into the sky colour; both are worked out per corner of the (flat, small) faces. At most
// 11 draw calls whatever the number of objects (7 when nothing is transparent). Buffers grow to the
// largest frame seen and are reused, so a steady frame allocates nothing.

#include "frontend/sdl/render/DrawPlan.h"
#include "frontend/sdl/render/Meshes.h"
#include "frontend/sdl/render/SceneBatch.h"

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
    // The steps of draw, in order; each draw step returns its draw calls.
    void uploadInstances();
    void useMeshProgram(const SceneView& view);
    int drawOpaque();
    int drawSky(const SceneView& view);
    int drawShadow(const BlobShadow& shadow, const SceneView& view);
    int drawTransparent();
    int drawParticles();
    int drawRange(const InstanceRange& range, std::size_t shape, bool cull);
    void pointInstances(std::size_t firstInstance);

    unsigned meshProgram_ = 0, skyProgram_ = 0, shadowProgram_ = 0;
    unsigned vao_ = 0, meshBuffer_ = 0, instanceBuffer_ = 0;
    unsigned skyVao_ = 0, quadBuffer_ = 0;
    std::size_t instanceCapacity_ = 0;
    MeshSet meshes_;
    DrawPlan plan_;
    int uViewProjection_ = -1, uLight_ = -1, uCamera_ = -1, uFogColour_ = -1, uFog_ = -1;
    int uSkyTop_ = -1, uSkyBottom_ = -1;
    int uShadowViewProjection_ = -1, uShadowCentre_ = -1, uShadowRadius_ = -1, uShadowAlpha_ = -1;
};

} // namespace zelk::window
