#pragma once
// Where the window draws an object this frame. Bodies move only in fixed steps, so a drawing
// made between steps shows a body part of the way through its latest step's move, as far as
// game time has run past that step (the fixed-step loop's render interpolation). This keeps
// a 50 Hz physics smooth on a display of any refresh rate, one step behind the simulation.
//
// A body placed by anything other than the latest step's move (a respawn, a reload, a hook
// that sets its position, a body switched off during that step) is drawn where it is: no
// drawing glides across a jump. Objects carried by a body are drawn with it. A camera is drawn
// from its lens's `drawnOffset`, which a follow camera keeps in step with what it follows.
//
// Presentation only: nothing here changes the simulation, and it allocates nothing.

#include "engine/Math.h"

namespace engine {

class GameObject;

Vec3 drawnPosition(const GameObject& object);

} // namespace engine
