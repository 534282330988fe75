#pragma once
// What a front end needs to draw a scene object: a mesh renderer with a material, a particle
// effect, a camera. The engine only holds these values; drawing is the front end's.

#include "engine/BlockPool.h"
#include "engine/Math.h"

#include <string>
#include <string_view>

namespace engine {

// Arrow (pointing +X), Ramp (a wedge rising towards +X) and Bolt (a lightning bolt) are flat
// marks that tell platform kinds apart by shape.
enum class MeshShape { Cube, Coin, Spike, Diamond, Arrow, Ramp, Bolt };

struct Material {
    ENGINE_BLOCK_POOLED
    std::string name;
    Colour colour{1, 1, 1, 1};
    Colour ambientColour{0, 0, 0, 1}; // the "_AmbientColor" shader property
    float emission = 0;               // 0: lit normally, 1: glows at full colour
};

class MeshRenderer {
public:
    ENGINE_BLOCK_POOLED
    MeshShape shape = MeshShape::Cube;
    Vec3 size{1, 1, 1};
    Vec3 offset{0, 0, 0};
    bool visible = true;
    const Material* material = nullptr;

    // The renderer's own copy of its material (made on first use), so that changing it does not
    // change every other renderer that shares the original.
    Material& instanceMaterial() {
        if (material != &own_) {
            if (material) {
                own_ = *material;
            }
            material = &own_;
        }
        return own_;
    }

private:
    Material own_;
};

enum class ParticleStyle { Sparkle, Burst, Rising };

struct ParticleSystem {
    ENGINE_BLOCK_POOLED
    ParticleStyle style = ParticleStyle::Sparkle;
    Colour startColour{1, 1, 1, 1};
    float rate = 20; // particles per second
    float lifetime = 0.8f;
    float speed = 1.5f;
    float size = 0.08f;
    bool playing = true;
    float age = 0; // seconds since the object was enabled; the front end animates from it
};

struct Camera {
    ENGINE_BLOCK_POOLED
    bool orthographic = false;
    float fieldOfView = 60; // degrees, vertical
    float orthographicSize = 5;
    float nearClip = 0.3f;
    float farClip = 200;
    Colour background{0.1f, 0.1f, 0.15f, 1};
    // Where the window draws the view from, relative to the camera's object. A camera that
    // follows a moving body sets it so that the drawn view follows the body's drawn pose
    // (DrawnPose.h). Presentation only.
    Vec3 drawnOffset{0, 0, 0};
    // A shake added to where the view is drawn from (a death is felt). Presentation only.
    Vec3 shakeOffset{0, 0, 0};
};

} // namespace engine
