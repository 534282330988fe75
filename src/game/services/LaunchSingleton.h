#pragma once
// Removing the copy of a launch-long manager that arrives with a reloaded scene. The copy is
// switched off at once (so it runs no first frame and is not found by tag) and removed between
// frames: removing an object while the scene is still being built is not safe.

namespace engine {
class GameObject;
}

namespace zelk {

void removeDuplicateManager(engine::GameObject& object);

} // namespace zelk
