#pragma once
// Removing the copy of a launch-long manager that arrives with a reloaded scene. The copy is
// switched off at once (so it runs no first frame and is not found by tag) and removed with the
// load that brought it. Call it from the copy's created hook while the scene is being built (or
// during a frame): the world then holds the removal until the build's hooks are done.

namespace engine {
class GameObject;
}

namespace zelk {

void removeDuplicateManager(engine::GameObject& object);

} // namespace zelk
