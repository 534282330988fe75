#pragma once
// A world that re-simulates one replay, set up as the recorded scene was: the replay's seed
// and start clocks, stores holding its saved values, scripted services (never signed in, no
// ad ready), the game scene loaded, and a player of its frames. Nothing of the player's own
// saves is opened.

#include "engine/World.h"
#include "platform/scripted/ScriptedServices.h"
#include "replay/Replay.h"
#include "replay/ReplayPlayer.h"
#include "sim/LaunchScene.h"
#include "sim/ReplayStores.h"

namespace zelk {

struct ReplayWorld {
    // `settings` and `audio` (null: silent) must outlive it; it stays where it is made.
    ReplayWorld(const Settings& settings, replay::Replay recorded,
                engine::AudioDevice* audio = nullptr)
        : replay(std::move(recorded)),
          world(engine::WorldOptions{.seed = replay.seed, .audio = audio}),
          clocksSet((replay::setStartClocks(world, replay), true)), stores(replay), services(world),
          scene(world, settings, stores, services, nullptr), player(world, replay) {}
    ReplayWorld(const ReplayWorld&) = delete;
    ReplayWorld& operator=(const ReplayWorld&) = delete;

    void playToTheEnd() {
        while (!player.done()) {
            player.playFrame();
        }
    }

    replay::Replay replay;
    engine::World world;
    bool clocksSet; // the clocks as the recorded scene found them, before it loads
    ReplayStores stores;
    services::ScriptedServices services;
    LaunchScene scene;
    replay::ReplayPlayer player;
};

} // namespace zelk
