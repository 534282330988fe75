#pragma once
// The eleven platform templates, as factories that build a fresh copy at the scene root.
//
// Every platform: a solid box one unit square, BasicPlatformJibun with its PlatformNombor and
// its three looks, and an appearance clip (rising from below, driven by "Speed"; played back at
// -2 it sinks). Turn, jump and charging platforms add the trigger volume the cube's contacts
// need. Pieces:
//  - basic: a coin spot (CoinJibun) and a loose background cube (BGCubeManager);
//  - power-up: a glowing gem tagged "LevelUpPU" (DisableTriggerJibun) with a burst effect;
//  - side-moving: its first child is a glowing rail that the generator turns across the track;
//    on it a slider glides from side to side (ChangeAnimSpeed varies its pace) carrying a coin
//    that the cube catches only when the slider is over the lane as it passes;
//  - spike: spikes that cycle down, tell and up (SpikeCycle); deadly only while up, and never
//    beginning to rise close to the cube, so always seen early enough to stop before them (see
//    SceneTuning);
//  - charging: ChargingPlatformJibun with its particles; its spikes rise around the rim when
//    the charge is used up, a sign that it is spent, and do not hurt.

#include "engine/World.h"
#include "game/scene/Palette.h"
#include "game/scene/SceneTuning.h"

namespace zelk {

class PlatformManager;

struct PlatformTemplates {
    engine::Template basic, turnRight, turnLeft, jumpUp, jumpDown, spike, powerUp, sideMoving,
        charging, fakeTurnRight, fakeTurnLeft;
};

// What the templates build from.
struct PlatformKit {
    Palette palette;
    SceneTuning tuning;
    // What the platforms report to; when null, each finds it by its tag as it is created.
    PlatformManager* platformManager = nullptr;
};

// The templates refer to `kit`, which must outlive them (World::keepWithScene): each holds one
// pointer, which a template stores without allocating, so a scene's pools take their copies
// of the templates for free.
PlatformTemplates makePlatformTemplates(const PlatformKit& kit);

} // namespace zelk
