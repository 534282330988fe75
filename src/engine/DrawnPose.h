#pragma once
// Where the window draws an object this frame. Bodies move in fixed steps, so a drawing made
// between steps shows a body part of the way through its latest step's move, as far as game
// time has run past that step (the fixed-step loop's render interpolation): one step behind
// the simulation, and smooth on a display of any refresh rate.
//
// Only the step's own move is spread out. Whatever placed the body since (a hook, a routine
// nudging it across a lane, a respawn) shows at once, so a drawing never glides across a
// placement and stays within one step's move of the body. A body the latest step did not
// move (switched off, never stepped, made by a reload) is drawn where it is. Objects carried
// by a body are drawn with it. A camera is drawn from its lens's `drawnOffset`, which a follow
// camera keeps in step with what it follows.
//
// Presentation only: nothing here changes the simulation, and it allocates nothing.

#include "engine/Math.h"

namespace engine {

class GameObject;

Vec3 drawnPosition(const GameObject& object);

} // namespace engine
