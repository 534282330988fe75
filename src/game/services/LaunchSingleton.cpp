#include "game/services/LaunchSingleton.h"

#include "engine/World.h"

namespace zelk {

void removeDuplicateManager(engine::GameObject& object) {
    object.setActive(false);
    engine::World& world = object.world();
    engine::GameObject* target = &object;
    world.mainThread().post([&world, target] {
        // The object may have gone with a scene unload in the meantime.
        for (const auto& candidate : world.objects()) {
            if (candidate.get() == target) {
                world.destroy(*target);
                return;
            }
        }
    });
}

} // namespace zelk
