#pragma once
// A world with the game scene loaded, in-memory stores and a fixed seed, stepped with exact
// frame lengths. Shared by the run, track, pieces, camera and scene tests.

#include "builtinplayer/Autoplay.h"
#include "engine/World.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"
#include "game/track/PlatformManager.h"
#include "sim/GameHarness.h"

namespace zelk::testing {

inline constexpr float frame60 = 1.0f / 60.0f;

// The run alone: no settings, so no menus and no outside services.
struct GameWorld : GameHarness {
    explicit GameWorld(std::uint64_t seed = 1, SceneTuning tuning = {})
        : GameHarness({.seed = seed, .settings = std::nullopt, .tuning = tuning}) {}

    void frames(int count, float length = frame60) {
        for (int n = 0; n < count; ++n) {
            world.runFrame(length);
        }
    }
    void seconds(float s, float length = frame60) {
        frames(static_cast<int>(s / length + 0.5f), length);
    }
    // Presses the start button and waits until the run has begun.
    void begin() {
        frames(1);
        world.ui().clickAction("BeginGame");
        seconds(1.1f);
    }
};

} // namespace zelk::testing
