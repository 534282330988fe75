#pragma once
// A cube with its PlayerController, an energy bar, labels and a generator without pools, in a
// world stepped one fixed step (0.02 s) per frame. No track: the tests drive the state.

#include "engine/World.h"
#include "game/run/PlayerController.h"
#include "game/track/PlatformManager.h"
#include "run/RunFixture.h"

namespace zelk::testing {

inline constexpr float step = 0.02f;

struct PlayerWorld {
    PlayerWorld() {
        world.build([&] {
            engine::GameObject& g = world.createObject("PlatformManager");
            g.setTag(tags::PlatformManager);
            generator = &g.addBehaviour<PlatformManager>();
            cube = &world.createObject("Player");
            cube->setTag(tags::Player);
            body = &cube->addRigidBody();
            body->useGravity = false;
            engine::GameObject& bar = world.createObject("EnergySlider");
            slider = &bar.addUi(engine::UiKind::Slider, {0, 0, 100, 10});
            slider->minValue = 0;
            slider->maxValue = 1;
            slider->setValue(1);
            score = &world.createObject("scoreText").addUi(engine::UiKind::Text, {});
            coins = &world.createObject("CoinText").addUi(engine::UiKind::Text, {});
            deathZone = &world.createObject("DeathZoneBelow");
            deathZone->setTag(tags::DeathZone);
            player = &cube->addBehaviour<PlayerController>();
            player->EnergySlider = slider;
            player->scoreText = score;
            player->CoinText = coins;
            player->thePlatformManager = generator;
            player->jibunRB = body;
            player->jibunXform = cube;
            player->DeathZoneBelow = deathZone;
            player->speed = 4;
            player->plainStore = &plain;
            player->encryptedStore = &encrypted;
            generator->thePlayah = player;
        });
        world.runFrame(0); // first frame: start hooks
    }
    // A running cube, as if the start button had been pressed a second ago.
    void running() {
        player->beginGame = true;
        player->ContinueMovement = true;
    }
    void steps(int n) {
        for (int k = 0; k < n; ++k) {
            world.runFrame(step);
        }
    }

    platform::MemoryPlainStore plain;
    platform::MemoryEncryptedStore encrypted;
    engine::World world{engine::WorldOptions{7}};
    PlatformManager* generator = nullptr;
    engine::GameObject* cube = nullptr;
    engine::RigidBody* body = nullptr;
    engine::UiElement* slider = nullptr;
    engine::UiElement* score = nullptr;
    engine::UiElement* coins = nullptr;
    engine::GameObject* deathZone = nullptr;
    PlayerController* player = nullptr;
};

} // namespace zelk::testing
