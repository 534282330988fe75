#include "game/services/LaunchSingleton.h"

#include "engine/World.h"

namespace zelk {

void removeDuplicateManager(engine::GameObject& object) {
    object.setActive(false);
    // Called from the copy's created hook: the world holds the removal until the hooks of the
    // build have run (or until the end of the frame), so nothing after this call in the hook
    // pass sees a freed object, and no later load can meet a stale removal.
    object.world().destroy(object);
}

} // namespace zelk
