#pragma once
// A world with the game scene loaded, in-memory stores and a fixed seed, stepped with exact
// frame lengths. Shared by the run, track, pieces, camera and scene tests.

#include "autoplay/Autoplay.h"
#include "engine/World.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"
#include "game/scene/GameContext.h"
#include "game/scene/GameScene.h"
#include "game/track/PlatformManager.h"
#include "platform/stores/MemoryPreferenceStores.h"

#include <memory>

namespace zelk::testing {

inline constexpr float frame60 = 1.0f / 60.0f;

struct GameWorld {
    explicit GameWorld(std::uint64_t seed = 1, SceneTuning tuning = {})
        : world(std::make_unique<engine::World>(engine::WorldOptions{seed})) {
        context.plainStore = &plain;
        context.encryptedStore = &encrypted;
        registerGameScene(*world, context, tuning);
        world->loadScene(gameSceneName);
    }

    PlayerController& player() {
        return *world->findWithTag(tags::Player)->behaviour<PlayerController>();
    }
    PlatformManager& generator() {
        return *world->findWithTag(tags::PlatformManager)->behaviour<PlatformManager>();
    }
    void frames(int count, float length = frame60) {
        for (int n = 0; n < count; ++n) {
            world->runFrame(length);
        }
    }
    void seconds(float s, float length = frame60) {
        frames(static_cast<int>(s / length + 0.5f), length);
    }
    // Presses the start button and waits until the run has begun.
    void begin() {
        frames(1);
        world->ui().clickAction("BeginGame");
        seconds(1.1f);
    }

    platform::MemoryPlainStore plain;
    platform::MemoryEncryptedStore encrypted;
    GameContext context;
    std::unique_ptr<engine::World> world;
};

} // namespace zelk::testing
