#pragma once
// The start screen (title and the start button "BeginGame") and the in-run screen (the
// full-screen hold control, the score and coin labels, the energy bar).

namespace engine {
class World;
class GameObject;
class UiElement;
} // namespace engine

namespace zelk {

class PlayerController;
struct SceneTuning;

struct RunScreens {
    engine::GameObject* beginGameCanvas = nullptr;
    engine::GameObject* playingCanvas = nullptr;
    engine::UiElement* scoreText = nullptr;
    engine::UiElement* coinText = nullptr;
    engine::UiElement* energySlider = nullptr;
    engine::UiElement* hold = nullptr;
    // Drawn only: "LEVEL n" and the "+1" that rises over the coin counter.
    engine::UiElement* levelBanner = nullptr;
    engine::UiElement* newBestFlash = nullptr;
    engine::UiElement* coinRise = nullptr;
};

RunScreens buildRunScreens(engine::World& world, PlayerController& player,
                           const SceneTuning& tuning);

} // namespace zelk
