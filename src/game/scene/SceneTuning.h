#pragma once
// The scene's tuning values, chosen by simulating seeded autoplay runs (see bench/README.md):
// a press at the right moment of every turn or jump window keeps the cube on the track at
// every level, and a missed one drops it to the death zone.

#include "engine/Math.h"
#include "game/pieces/SpikeCycle.h"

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

    // The spike platform's cycle. What keeps spikes fair to a player who reacts within 0.4 s
    // of first seeing the tips, whether by stopping or by going on:
    // - no rise begins while the cube is within spikeHoldBack of the spikes, so the tips are first
    //   seen at least that far off. That is the way covered at the top speed (7.1) in 0.4 s of
    //   reaction, a fixed step and a frame of a 30 Hz display (0.45 s, 3.2 units), plus the
    //   longest way from the last place the cube can stop to the spikes' box: from the start of
    //   a jump window over the gap of a jump platform just before them (2.2 units, centre to
    //   centre). A stop made within the reaction time always lands short of them;
    // - tell and up together (0.8 s) are short enough that waiting them out (a stop 0.4 s after
    //   the tips show, let go 0.4 s after they sink) costs at most 0.47 of the bar at the levels
    //   of the fastest drain, and 0.62 for a stop made as early as 0.25 s: never half the bar;
    // - going on is safe too: a cube that far off comes after the spikes have sunk (below the
    //   top speed; at 7.1 the last 0.1 unit of the hold-back reaches the end of their rise).
    //   What spikes punish is a stop made onto them late, or a let-go before they sink.
    // The down phase is long enough for a cube that waited, let go and slid on to come close
    // again before the next rise.
    float spikeDown = SpikeCycle::tunedDownSeconds;
    float spikeTell = SpikeCycle::tunedTellSeconds;
    float spikeUp = SpikeCycle::tunedUpSeconds;
    float spikeHoldBack = 5.6f;

    // Copies made up front: at the top speed a platform is laid about seven times a second and
    // lives at most 12.6 s (20 s for a charging one). Runs of one kind come in streaks, so the
    // jump-down, power-up and spike pools are sized from the most copies any run needed in
    // 20-minute soaks of a thousand seeds (bench/pool_soaks.sh), with two to spare: a run never
    // grows a pool.
    std::int32_t poolBasic = 72, poolTurn = 10, poolJump = 14, poolJumpDown = 20, poolSpike = 23,
                 poolPowerUp = 17, poolSideMoving = 10, poolCharging = 10, poolFake = 1;
};

} // namespace zelk
