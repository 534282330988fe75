#pragma once
// The scene's main objects, as the scene builder made them; handed to the code that adds the
// screens around a run, so it can wire its buttons to the player, the camera and the screens.

namespace engine {
class GameObject;
} // namespace engine

namespace zelk {

class PlayerController;

struct SceneObjects {
    PlayerController* player = nullptr;
    engine::GameObject* cameraObject = nullptr;
    engine::GameObject* beginGameCanvas = nullptr;
    engine::GameObject* playingCanvas = nullptr;
    engine::GameObject* music = nullptr;
};

} // namespace zelk
