/*
 * Builds a playable game scene in its own world. The constructor fills the context and the stores,
 * then registers the scene and, unless told otherwise, loads it. The accessors find their objects
 * by tag in that world, so they need a loaded scene.
 */
#include "sim/GameHarness.h"

#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"
#include "game/run/PreferenceKeys.h"
#include "game/scene/GameScene.h"
#include "game/track/PlatformManager.h"

namespace zelk {

Settings harnessSettings() {
    Settings settings;
    settings.adGameId = "1234567";
    settings.packageId = "com.zelk.drift";
    settings.storeWebHost = "play.example.com";
    settings.gameServices = {"CgkIleaderboard001", "CgkIachievement050", "CgkIachievement100",
                             "CgkIcollect0000050", "CgkIcollect0000100"};
    return settings;
}

GameHarness::GameHarness(GameHarnessDef def)
    : world(engine::WorldOptions{.seed = def.seed, .audio = def.audio}),
      settings(def.settings.value_or(Settings{})), services(world) {
    context.plainStore = &plain;
    context.encryptedStore = &encrypted;
    if (def.settings) {
        // Points at the member, because def is gone once the constructor returns. Without settings
        // this pointer is not set here and the services stay unattached.
        context.settings = &settings;
        services.attach(context);
    }
    // Written before the load below, so the scene finds it on opening.
    if (def.tutorialDone) {
        plain.SetInt(keys::TutieDone, 1);
    }
    registerGameScene(world, context, def.tuning);
    if (def.loadScene) {
        load();
    }
}

void GameHarness::load() {
    world.loadScene(gameSceneName);
}

PlayerController& GameHarness::player() {
    // Looked up on each call; no pointer is kept from an earlier load.
    engine::GameObject* cube = world.findWithTag(tags::Player);
    ZELK_EXPECT(cube, "the game scene is loaded");
    return *cube->behaviour<PlayerController>();
}

PlatformManager& GameHarness::generator() {
    engine::GameObject* object = world.findWithTag(tags::PlatformManager);
    ZELK_EXPECT(object, "the game scene is loaded");
    return *object->behaviour<PlatformManager>();
}

} // namespace zelk
