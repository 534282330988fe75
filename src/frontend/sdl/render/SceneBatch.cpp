#include "frontend/sdl/render/SceneBatch.h"

#include "engine/DrawnPose.h"
#include "engine/World.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>

namespace zelk::window {

namespace {

constexpr float coinSpinDegreesPerSecond = 120;

void store(float* to, glm::vec3 v) {
    to[0] = v.x;
    to[1] = v.y;
    to[2] = v.z;
}

MeshInstance makeInstance(glm::vec3 position, glm::vec3 scale, const glm::mat3& rotation,
                          engine::Colour colour, engine::Colour ambient, float emission) {
    MeshInstance m{};
    store(m.position, position);
    store(m.scale, scale);
    // The rotation is stored column by column; findShadow relies on this when it picks out a row
    // as elements axis, 3 + axis and 6 + axis.
    store(m.rotation + 0, rotation[0]);
    store(m.rotation + 3, rotation[1]);
    store(m.rotation + 6, rotation[2]);
    m.colour[0] = colour.r;
    m.colour[1] = colour.g;
    m.colour[2] = colour.b;
    m.colour[3] = colour.a;
    m.ambient[0] = ambient.r;
    m.ambient[1] = ambient.g;
    m.ambient[2] = ambient.b;
    // The fourth ambient component carries the emission, not an alpha.
    m.ambient[3] = emission;
    return m;
}

glm::vec3 toGlm(engine::Vec3 v) {
    return {v.x, v.y, v.z};
}

// A small integer hash, so particles are laid out the same way every time they are drawn.
std::uint32_t mix(std::uint32_t x) {
    // Each step can be undone (the multipliers are odd and wrap at 32 bits), so different inputs
    // give different hashes.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
// Maps the low 24 bits to 0 to 1, both ends included; a float holds 24 bits exactly.
float unit(std::uint32_t h) {
    return static_cast<float>(h & 0xFFFFFF) / 16777215.0f;
}

// A unit vector spread evenly over the sphere: a uniform height and a uniform angle about the Y
// axis give equal areas equal chances. The height z goes into the Y component.
glm::vec3 direction(std::uint32_t seed) {
    const float z = unit(mix(seed)) * 2 - 1;
    const float a = unit(mix(seed + 0x9e3779b9U)) * 6.2831853f;
    const float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(a), z, r * std::sin(a)};
}

} // namespace

SceneBatch::SceneBatch() {
    for (auto& list : shapes_) {
        list.reserve(1024);
    }
    particles_.reserve(maxParticles);
}

glm::mat3 SceneBatch::rotationFromEuler(engine::Vec3 degrees) {
    // yaw * pitch * roll multiplied out: one sine and cosine per angle, no 4 x 4 products
    // (every renderer and particle takes one each frame).
    const float x = glm::radians(degrees.x), y = glm::radians(degrees.y),
                z = glm::radians(degrees.z);
    const float sx = std::sin(x), cx = std::cos(x), sy = std::sin(y), cy = std::cos(y),
                sz = std::sin(z), cz = std::cos(z);
    return glm::mat3(cy * cz + sy * sx * sz, cx * sz, cy * sx * sz - sy * cz, // column 0
                     sy * sx * cz - cy * sz, cx * cz, sy * sz + cy * sx * cz, // column 1
                     sy * cx, -sx, cy * cx);                                  // column 2
}

void SceneBatch::build(engine::World& world, float aspect) {
    for (auto& list : shapes_) {
        list.clear();
    }
    particles_.clear();
    // One walk over the objects finds what is drawn, the player (the first shown object
    // tagged so) and the camera (the first shown one tagged MainCamera, else the first shown).
    player_ = nullptr;
    const engine::GameObject* cameraObject = nullptr;
    bool mainCamera = false;
    const double time = world.time().time;
    const auto& objects = world.objects();
    for (std::size_t index = 0; index < objects.size(); ++index) {
        const engine::GameObject& object = *objects[index];
        if (!object.activeInHierarchy() || object.pendingRemoval()) {
            continue;
        }
        if (!player_ && object.compareTag("Player")) {
            player_ = &object;
        }
        if (object.camera() && !mainCamera) {
            mainCamera = object.compareTag("MainCamera");
            if (!cameraObject || mainCamera) {
                cameraObject = &object;
            }
        }
        if (object.renderer()) {
            addRenderer(object, time);
        }
        if (const engine::ParticleSystem* ps = object.particles(); ps && ps->playing) {
            addParticles(object, *ps, index);
        }
    }
    findShadow();
    setCamera(cameraObject, aspect);
}

void SceneBatch::addGhost(engine::Vec3 position) {
    constexpr engine::Colour ghostColour{0.75f, 0.9f, 1.0f, 0.35f};
    // A little larger than the cube: where the two overlap, the ghost's faces lie in front of
    // the cube's instead of on them, which drew a crosshatch of the two.
    const glm::vec3 size =
        (player_ && player_->renderer() ? toGlm(player_->renderer()->size) : glm::vec3(0.5f)) *
        1.06f;
    shapes_[static_cast<std::size_t>(engine::MeshShape::Cube)].push_back(
        makeInstance(toGlm(position), size, glm::mat3(1), ghostColour, ghostColour, 0.3f));
}

void SceneBatch::addRenderer(const engine::GameObject& object, double time) {
    const engine::MeshRenderer& r = *object.renderer();
    if (!r.visible || !r.material) {
        return;
    }
    engine::Vec3 angles = object.eulerAngles();
    // The angle is wrapped in double before it is narrowed, so the spin stays smooth at large
    // times: 10 seconds give 1200 degrees, which wraps to 120.
    if (r.shape == engine::MeshShape::Coin) {
        // Coins turn slowly on the spot; a still coin reads as a flat disc.
        angles.y += static_cast<float>(std::fmod(time * coinSpinDegreesPerSecond, 360.0));
    }
    // The rotation also turns the mesh's offset, so an off-centre mesh swings about the object's
    // origin.
    const glm::mat3 rotation = rotationFromEuler(angles);
    // Moving bodies are drawn between their last two fixed steps.
    const glm::vec3 position = toGlm(engine::drawnPosition(object)) + rotation * toGlm(r.offset);
    const engine::Material& m = *r.material;
    shapes_[static_cast<std::size_t>(r.shape)].push_back(
        makeInstance(position, toGlm(r.size), rotation, m.colour, m.ambientColour, m.emission));
}

void SceneBatch::addParticles(const engine::GameObject& object, const engine::ParticleSystem& ps,
                              std::size_t index) {
    // Besides skipping empty effects, this keeps the divisions by rate and lifetime below away
    // from zero.
    if (ps.lifetime <= 0 || ps.rate <= 0 || particles_.size() >= maxParticles) {
        return;
    }
    const glm::vec3 origin = toGlm(engine::drawnPosition(object));
    // Seeded by the object's place in the world, so the same scene lays its particles out the
    // same way on every run (and in every screenshot of it).
    const std::uint32_t seed = mix(static_cast<std::uint32_t>(index) + 0x9e3779b9U);
    const float age = ps.age;

    // Which particles are alive: a burst emits `rate` particles at once when the effect
    // starts; the other styles emit `rate` per second, each living `lifetime` seconds.
    long first, last;
    if (ps.style == engine::ParticleStyle::Burst) {
        if (age > ps.lifetime) {
            return;
        }
        first = 0;
        last = std::lround(std::min<float>(ps.rate, maxParticlesPerSystem)) - 1;
    } else {
        // Particle k is born at k / rate. With age 2.5, lifetime 1 and rate 4, last is 10 and
        // first is 6 + 1 = 7; number 6, born at 1.5, has just reached its lifetime. Early on,
        // first is held at 0.
        last = static_cast<long>(std::floor(age * ps.rate));
        first = std::max(0L, static_cast<long>(std::floor((age - ps.lifetime) * ps.rate)) + 1);
        // Over the limit, the oldest particles are dropped and the newest kept.
        first = std::max(first, last - static_cast<long>(maxParticlesPerSystem) + 1);
    }
    for (long k = first; k <= last && particles_.size() < maxParticles; ++k) {
        const float born = ps.style == engine::ParticleStyle::Burst ? 0.0f : k / ps.rate;
        const float a = age - born;
        // Rounding in the index sums can put a particle at either end slightly outside its life.
        if (a < 0 || a > ps.lifetime) {
            continue;
        }
        const float life = a / ps.lifetime;
        // Hashed from the particle's own number, so it keeps its direction and starting angles
        // from frame to frame while only its age changes.
        const std::uint32_t h = mix(seed ^ static_cast<std::uint32_t>(k * 2654435761U));
        glm::vec3 p = origin;
        switch (ps.style) {
        case engine::ParticleStyle::Burst:
            p += direction(h) * (ps.speed * a) + glm::vec3(0, -2.0f * a * a, 0);
            break;
        case engine::ParticleStyle::Rising: {
            const glm::vec3 d = direction(h);
            p += glm::vec3(d.x * 0.45f, ps.speed * a, d.z * 0.45f);
            break;
        }
        case engine::ParticleStyle::Sparkle:
            p += direction(h) * (0.35f + ps.speed * a * 0.5f);
            break;
        }
        // At half its life a particle has 0.65 of its size and 0.75 of its alpha; at the end, 0.3
        // of its size and no alpha.
        const float size = ps.size * (1.0f - 0.7f * life);
        engine::Colour c = ps.startColour;
        c.a *= 1.0f - life * life;
        const glm::mat3 spin = rotationFromEuler(
            {unit(h) * 360.0f, unit(mix(h)) * 360.0f + a * 180.0f, unit(mix(h + 1)) * 360.0f});
        particles_.push_back(makeInstance(p, glm::vec3(size), spin, c, {0, 0, 0, 1}, 1.0f));
    }
}

void SceneBatch::findShadow() {
    shadow_ = {};
    if (!player_ || !player_->renderer() || !player_->renderer()->visible) {
        return;
    }
    const glm::vec3 p = toGlm(engine::drawnPosition(*player_));
    const glm::vec3 size = toGlm(player_->renderer()->size);
    const float bottom = p.y - size.y * 0.5f;
    // The highest box top below the cube whose footprint holds the cube's centre.
    float best = -1e30f;
    const MeshInstance* playerInstance = nullptr;
    for (const MeshInstance& m : shapes_[static_cast<std::size_t>(engine::MeshShape::Cube)]) {
        // The exact comparison works because both positions come from drawnPosition, provided the
        // player's mesh has no offset. Only the first match is skipped, so a second cube at the
        // same place is still tested.
        if (m.position[0] == p.x && m.position[1] == p.y && m.position[2] == p.z &&
            !playerInstance) {
            playerInstance = &m; // the cube itself
            continue;
        }
        // World half extents of a rotated box: |R| times the half size.
        float half[3];
        // A unit cube yawed by 45 degrees reaches 0.5 * (0.707 + 0.707) = 0.707 along X and Z. The
        // footprint is this enclosing box, not the turned outline.
        for (int axis = 0; axis < 3; ++axis) {
            half[axis] = 0.5f * (std::abs(m.rotation[axis]) * m.scale[0] +
                                 std::abs(m.rotation[3 + axis]) * m.scale[1] +
                                 std::abs(m.rotation[6 + axis]) * m.scale[2]);
        }
        const float top = m.position[1] + half[1];
        // The 0.1 of slack keeps the ground under a cube that has sunk slightly into it.
        if (std::abs(p.x - m.position[0]) <= half[0] && std::abs(p.z - m.position[2]) <= half[2] &&
            top <= bottom + 0.1f && top > best) {
            best = top;
        }
    }
    if (best < -1e29f) {
        return;
    }
    const float height = bottom - best;
    if (height > 8) {
        return;
    }
    shadow_.visible = true;
    // Lifted a little so the shadow does not fight the surface for depth.
    shadow_.centre = {p.x, best + 0.01f, p.z};
    // The shadow widens and fades with height: a player one unit wide at height 4 gets a radius of
    // 0.75 * 1.6 = 1.2 and an alpha of 0.25.
    shadow_.radius = 0.75f * std::max(size.x, size.z) * (1.0f + 0.15f * std::max(height, 0.0f));
    shadow_.alpha = 0.5f * (1.0f - std::clamp(height / 8.0f, 0.0f, 1.0f));
}

void SceneBatch::setCamera(const engine::GameObject* cameraObject, float aspect) {
    engine::Camera camera;
    glm::vec3 eye{0, 10, -10};
    glm::mat3 rotation = rotationFromEuler({45, 0, 0});
    if (cameraObject) {
        camera = *cameraObject->camera();
        eye = toGlm(engine::drawnPosition(*cameraObject));
        rotation = rotationFromEuler(cameraObject->eulerAngles());
    }
    // The scene's axes are left-handed (the camera looks along its +Z); GL's are right-handed
    // (looking along -Z), so the view flips Z.
    glm::mat4 cameraToWorld(rotation);
    cameraToWorld[3] = glm::vec4(eye, 1);
    const glm::mat4 view = glm::scale(glm::mat4(1), {1, 1, -1}) * glm::inverse(cameraToWorld);
    const float nearClip = std::max(camera.nearClip, 0.01f);
    const float farClip = std::max(camera.farClip, nearClip + 0.01f);
    glm::mat4 projection;
    if (camera.orthographic) {
        const float h = std::max(camera.orthographicSize, 0.01f);
        projection = glm::ortho(-h * aspect, h * aspect, -h, h, nearClip, farClip);
    } else {
        const float fov = std::clamp(camera.fieldOfView, 0.1f, 179.9f);
        projection = glm::perspective(glm::radians(fov), aspect, nearClip, farClip);
    }
    view_.viewProjection = projection * view;
    view_.cameraPosition = eye;
    view_.background = {camera.background.r, camera.background.g, camera.background.b};
    // Fog begins a little beyond the cube, so the track ahead stays clear and the far
    // platforms and background cubes fade into the sky.
    const float focus = player_ ? glm::length(toGlm(engine::drawnPosition(*player_)) - eye) : 20.0f;
    const float depthScale =
        camera.orthographic ? 1.0f : std::max(1.0f, 60.0f / std::max(camera.fieldOfView, 1.0f));
    view_.fogStart = focus + 12.0f * depthScale;
    view_.fogEnd = std::min(focus + 55.0f * depthScale, farClip);
    if (view_.fogEnd <= view_.fogStart) {
        view_.fogStart = view_.fogEnd * 0.5f;
    }
}

} // namespace zelk::window
