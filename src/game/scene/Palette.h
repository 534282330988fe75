#pragma once
// The scene's materials: a calm sea-glass track, warm turn corners, violet jumps, glowing
// pickups, and a dark crimson for anything that has become a death zone.

#include <array>

namespace engine {
class World;
struct Material;
} // namespace engine

namespace zelk {

struct PlatformLook {
    const engine::Material* normal = nullptr;
    const engine::Material* touched = nullptr;
    const engine::Material* sinking = nullptr;
};

struct Palette {
    PlatformLook basic, turnRight, turnLeft, jumpUp, jumpDown, spike, powerUp, sideMoving, charging,
        fakeTurnRight, fakeTurnLeft;
    std::array<const engine::Material*, 5> skins{};
    const engine::Material* coin = nullptr;
    const engine::Material* powerUpGem = nullptr;
    const engine::Material* slider = nullptr;
    const engine::Material* spikesUp = nullptr;
    const engine::Material* spikesTell = nullptr;
    const engine::Material* chargingSpikes = nullptr;
    const engine::Material* scenery = nullptr;
    // The shapes that tell kinds apart: marks as they are, and lit while their window is open.
    const engine::Material* mark = nullptr;
    const engine::Material* rampMark = nullptr;
    const engine::Material* markLit = nullptr;
    const engine::Material* bolt = nullptr;
};

Palette makePalette(engine::World& world);

// The normal colour of every kind of platform the generator lays, for checks that they stay
// apart (also for colour-vision deficiencies).
std::array<const engine::Material*, 9> platformKindMaterials(const Palette& palette);

} // namespace zelk
