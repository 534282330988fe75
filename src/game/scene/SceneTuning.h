#pragma once
// The scene's tuning values, chosen by simulating seeded autoplay runs (see bench/README.md):
// a press at the right moment of every turn or jump window keeps the cube on the track at
// every level, and a missed one drops it to the death zone.

#include "engine/Math.h"

#include <cstdint>

namespace zelk {

struct SceneTuning {
    float fixedStep = 0.02f;
    engine::Vec3 gravity{0, -25.0f, 0}; // short falls keep jump landings the same at every speed
    float startSpeed = 4.6f;
    float energyMin = 0, energyMax = 1.5f, energyStart = 1.5f;
    std::int32_t forLoopMaxStart = 12; // platforms laid ahead of the cube
    std::int32_t totalPlatformNomborStart = 0;
    // The camera: the track runs along +X or +Z, so it looks midway between them (45 degrees
    // round from +Z), and a little above the follow offset's own slope (31.8 degrees down), which
    // puts the cube low in the view with the road ahead above it. The follow keeps up closely
    // (a lag of a unit at the top speed) and the lens is wide enough that a portrait screen shows
    // more than 1.2 s of track ahead on either heading at every speed (bench/README.md).
    float cameraSpeed1 = 8.0f, cameraSpeed2 = 4.0f;
    float cameraFieldOfView = 75.0f;
    engine::Vec3 cameraAngles{22.0f, 45.0f, 0};
    float laneAlignSpeed = 2.0f;

    // Sizes, in units. Platforms sit one unit apart and touch, so the cube slides across.
    engine::Vec3 platformSize{1, 0.4f, 1};
    float cubeSize = 0.5f;
    // Turn windows open when the cube's front edge is this far into the turn platform.
    float turnVolumeStart = 0.15f;
    // Jump windows open on the platform's far half: the jump then always clears the edge and
    // lands on the middle of the next platform at every level's speed and jump lengths.
    float jumpVolumeStart = 0.6f;

    // The spike platform's cycle. The rule that keeps spikes fair: raised spikes that would
    // catch the cube have been rising in sight for long enough that a player who presses within
    // 0.4 s of the first sight stops short of them, from the last place where the cube can
    // stop: on the ground before them, or before a turn or jump window that leads onto them (a
    // press inside the window turns or jumps). The longest way from there to past the spikes
    // is from the start of a jump window with the jump pressed at its end, 2.4 units, 0.53 s at
    // the slowest speed; so the tell outlasts that, the 0.4 s of reaction, a fixed step and a
    // frame of a 30 Hz display (0.98 s). A cube whose stop would come too late is across before
    // they stand.
    float spikeDown = 0.91f, spikeTell = 0.99f, spikeUp = 0.3f;

    // Copies made up front: at the top speed a platform is laid about seven times a second and
    // lives at most 12.6 s (20 s for a charging one), so a run never grows a pool.
    std::int32_t poolBasic = 72, poolTurn = 10, poolJump = 14, poolSpike = 16, poolPowerUp = 10,
                 poolSideMoving = 10, poolCharging = 10, poolFake = 1;
};

} // namespace zelk
