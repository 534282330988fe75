#include "game/services/LaunchSingleton.h"

#include "engine/World.h"

#include <cstdint>

namespace zelk {

void removeDuplicateManager(engine::GameObject& object) {
    object.setActive(false);
    engine::World& world = object.world();
    engine::GameObject* target = &object;
    const std::int64_t loads = world.sceneLoads();
    world.mainThread().post([&world, target, loads] {
        // The object may have gone with a scene unload in the meantime, and a new object may
        // then live at its address: after a load, the pointer names nothing of ours.
        if (world.sceneLoads() != loads) {
            return;
        }
        for (const auto& candidate : world.objects()) {
            if (candidate.get() == target) {
                world.destroy(*target);
                return;
            }
        }
    });
}

} // namespace zelk
