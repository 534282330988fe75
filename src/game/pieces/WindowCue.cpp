/*
 * Looks up the player once in start(), then in each lateUpdate() turns the matching window flag
 * and the cube's distance into the mark's material and size. Without a mark or a player it does
 * nothing.
 */
#include "game/pieces/WindowCue.h"

#include "engine/GameObject.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"

namespace zelk {

void WindowCue::start() {
    if (engine::GameObject* cube = world().findWithTag(tags::Player)) {
        player_ = cube->behaviour<PlayerController>();
    }
    if (mark) {
        // The unlit size is kept because lateUpdate() scales from it each time; scaling the
        // current size would compound the growth frame after frame.
        baseX_ = mark->size.x;
        baseZ_ = mark->size.z;
    }
}

void WindowCue::lateUpdate() {
    if (!mark || !player_) {
        return;
    }
    bool open = false;
    switch (window) {
    case CueWindow::TurnRight:
        open = player_->canTurnRight;
        break;
    case CueWindow::TurnLeft:
        open = player_->canTurnLeft;
        break;
    case CueWindow::JumpUp:
        open = player_->canJumpUp;
        break;
    case CueWindow::JumpDown:
        open = player_->canJumpDown;
        break;
    }
    // The flags belong to the cube, not to a platform, so without this distance test marks of the
    // same kind elsewhere would light too. Squares are compared to avoid a root: a reach of 1.5
    // allows up to 2.25.
    if (open) {
        const engine::Vec3 d = player_->gameObject().position() - gameObject().position();
        open = d.x * d.x + d.z * d.z <= reach * reach;
    }
    mark->material = open ? lit : normal;
    const float k = open ? litGrowth : 1.0f;
    mark->size.x = baseX_ * k;
    mark->size.z = baseZ_ * k;
}

} // namespace zelk
