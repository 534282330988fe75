#pragma once
// Another run's cube drawn beside the player's (the ghost of a replay), for presentation only:
// it lives in a world of its own and never touches the game's state. A front end lets it catch
// up with the game after each frame and asks where to draw it.

#include "engine/Math.h"

namespace engine {
class World;
}

namespace zelk {

class GhostView {
public:
    virtual ~GhostView() = default;
    // Brings the ghost's run to the moment of the game's run in `world`.
    virtual void follow(engine::World& world) = 0;
    // Where the ghost's cube is now; false when no ghost is shown.
    virtual bool pose(engine::Vec3& position) const = 0;
};

} // namespace zelk
