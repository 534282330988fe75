#pragma once
// The scene's main objects, as the scene builder made them; handed to the code that adds the
// screens around a run, so it can wire its buttons to the player and the generator.

namespace engine {
class GameObject;
class UiElement;
} // namespace engine

namespace zelk {

class CameraController;
class PlatformManager;
class PlayerController;

struct SceneRefs {
    PlayerController* player = nullptr;
    PlatformManager* generator = nullptr;
    CameraController* camera = nullptr;
    engine::GameObject* cube = nullptr;
    engine::GameObject* cameraObject = nullptr;
    engine::GameObject* beginGameCanvas = nullptr;
    engine::GameObject* playingCanvas = nullptr;
    engine::GameObject* music = nullptr;
    engine::UiElement* startButton = nullptr;
    engine::UiElement* holdControl = nullptr;
};

} // namespace zelk
