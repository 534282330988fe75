#pragma once
// A small stand-in scene for the window tests: a row of platforms with a cube that slides
// along +X while a run is on, coins, a spike, a power-up, a particle effect, a follow camera,
// and the screens a run goes through (a start panel with a "BeginGame" button, the in-run
// screen with the hold control, a pause button, score text and an energy slider, and a pause
// window). Not the game: only what the front end must draw and route input to.

#include "engine/World.h"

#include <string_view>

namespace demo {

inline constexpr std::string_view sceneName = "Demo";

struct DemoHandles {
    engine::GameObject* player = nullptr;
    engine::GameObject* startScreen = nullptr;
    engine::GameObject* runScreen = nullptr;
    engine::GameObject* pauseWindow = nullptr;
    engine::UiElement* pauseButton = nullptr;
    engine::UiElement* holdControl = nullptr;
    engine::UiElement* energy = nullptr;
    int holdPresses = 0, holdReleases = 0, pauseClicks = 0, appPauses = 0, appResumes = 0;
};

// Registers the scene and loads it; the handles stay valid until the next load.
DemoHandles& loadDemoScene(engine::World& world, int platforms = 40);

} // namespace demo
