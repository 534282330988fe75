/*
 * Creates the materials in a world and hands them out as plain pointers. makePalette goes through
 * make for single materials and through look for a platform's normal and touched pair, and
 * platformKindMaterials picks the normal ones out of a finished palette. The world owns the
 * materials, so a palette must not be used after its world is gone.
 */
#include "game/scene/Palette.h"

#include "engine/World.h"

namespace zelk {

namespace {
// The returned address is kept while more materials are created, so createMaterial must not move
// the ones it has already made.
const engine::Material* make(engine::World& world, const char* name, engine::Colour colour,
                             float emission = 0) {
    engine::Material& m = world.createMaterial(name, colour);
    m.emission = emission;
    return &m;
}

PlatformLook look(engine::World& world, const char* name, engine::Colour normal,
                  engine::Colour touched, const engine::Material* sinking) {
    std::string base = name;
    return {make(world, (base + "Normal").c_str(), normal),
            make(world, (base + "Touched").c_str(), touched, 0.25f), sinking};
}
} // namespace

Palette makePalette(engine::World& world) {
    Palette p;
    // One material goes into every look, so a sinking platform shows the same colour whatever its
    // kind.
    const engine::Material* sinking = make(world, "Sinking", {0.45f, 0.08f, 0.14f, 1}, 0.15f);
    p.basic = look(world, "Basic", {0.26f, 0.56f, 0.62f, 1}, {0.5f, 0.8f, 0.8f, 1}, sinking);
    p.turnLeft = look(world, "TurnLeft", {1.0f, 0.66f, 0.24f, 1}, {1.0f, 0.82f, 0.5f, 1}, sinking);
    p.turnRight =
        look(world, "TurnRight", {0.86f, 0.3f, 0.28f, 1}, {1.0f, 0.52f, 0.46f, 1}, sinking);
    p.jumpUp = look(world, "JumpUp", {0.78f, 0.56f, 1.0f, 1}, {0.88f, 0.74f, 1.0f, 1}, sinking);
    p.jumpDown = look(world, "JumpDown", {0.26f, 0.3f, 0.8f, 1}, {0.46f, 0.52f, 0.96f, 1}, sinking);
    p.spike = look(world, "Spike", {0.74f, 0.74f, 0.78f, 1}, {0.86f, 0.86f, 0.9f, 1}, sinking);
    p.powerUp = look(world, "PowerUp", {0.55f, 0.98f, 0.6f, 1}, {0.75f, 1.0f, 0.8f, 1}, sinking);
    p.sideMoving =
        look(world, "SideMoving", {0.62f, 0.82f, 1.0f, 1}, {0.78f, 0.9f, 1.0f, 1}, sinking);
    // Normal and touched share one colour, so the two differ just in emission, 0 against 0.25.
    p.charging = look(world, "Charging", {0.22f, 0.18f, 0.3f, 1}, {0.22f, 0.18f, 0.3f, 1}, sinking);
    // These copy pointers, so a fake turn looks exactly like the real one. They must come after
    // both real looks are filled in, or they would copy nulls.
    p.fakeTurnLeft = p.turnLeft;
    p.fakeTurnRight = p.turnRight;

    p.skins = {make(world, "SkinClassic", {0.96f, 0.96f, 1.0f, 1}, 0.2f),
               make(world, "SkinGold", {1.0f, 0.8f, 0.28f, 1}, 0.3f),
               make(world, "SkinRuby", {0.9f, 0.2f, 0.32f, 1}, 0.3f),
               make(world, "SkinLime", {0.55f, 0.95f, 0.3f, 1}, 0.3f),
               make(world, "SkinNight", {0.16f, 0.16f, 0.22f, 1}, 0.4f)};
    p.coin = make(world, "Coin", {1.0f, 0.82f, 0.2f, 1}, 0.6f);
    p.powerUpGem = make(world, "PowerUpGem", {0.3f, 1.0f, 0.55f, 1}, 1.0f);
    p.slider = make(world, "Slider", {0.4f, 0.95f, 1.0f, 1}, 0.7f);
    p.spikesUp = make(world, "SpikesUp", {0.85f, 0.87f, 0.92f, 1}, 0.2f);
    p.spikesTell = make(world, "SpikesTell", {1.0f, 0.18f, 0.12f, 1}, 1.0f);
    p.chargingSpikes = make(world, "ChargingSpikes", {0.55f, 0.5f, 0.62f, 1});
    p.scenery = make(world, "Scenery", {0.22f, 0.3f, 0.44f, 1});
    p.mark = make(world, "Mark", {0.1f, 0.11f, 0.2f, 1});
    p.rampMark = make(world, "RampMark", {0.9f, 0.92f, 1.0f, 1}); // light, so its slope shades
    p.markLit = make(world, "MarkLit", {1.0f, 0.9f, 0.1f, 1}, 1.0f);
    p.bolt = make(world, "Bolt", {1.0f, 0.86f, 0.2f, 1}, 0.7f);
    return p;
}

// Do not index this by PlatformNombor: 6 and 7 hold powerUp and sideMoving here, while those
// numbers belong to the fake turns, which are left out because they share the real turns'
// materials.
std::array<const engine::Material*, 9> platformKindMaterials(const Palette& p) {
    return {p.basic.normal,   p.turnRight.normal,  p.turnLeft.normal,
            p.jumpUp.normal,  p.jumpDown.normal,   p.spike.normal,
            p.powerUp.normal, p.sideMoving.normal, p.charging.normal};
}

} // namespace zelk
