#pragma once
// The cube's PlayerController, found by the cube's tag; null when the scene has no cube.

namespace engine {
class World;
}

namespace zelk {

class PlayerController;

PlayerController* findPlayer(engine::World& world);

} // namespace zelk
