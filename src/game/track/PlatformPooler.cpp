#include "game/track/PlatformPooler.h"

namespace zelk {

void PlatformPooler::start() {
    pooledObjects.reserve(pooledAmount > 0 ? static_cast<std::size_t>(pooledAmount) * 2 : 8);
    for (std::int32_t n = 0; n < pooledAmount; ++n) {
        if (engine::GameObject* copy = makeCopy()) {
            pooledObjects.push_back(copy);
        }
    }
}

engine::GameObject* PlatformPooler::GetPooledObject() {
    for (engine::GameObject* copy : pooledObjects) {
        if (!copy->activeInHierarchy()) {
            return copy;
        }
    }
    engine::GameObject* copy = makeCopy();
    if (copy) {
        pooledObjects.push_back(copy);
    }
    return copy; // null only when the scene gave no template
}

engine::GameObject* PlatformPooler::makeCopy() {
    if (!pooledObject) {
        return nullptr;
    }
    // Switched off from the start, so the copy is created but never sees an enable until the
    // generator lays it.
    return &world().buildSwitchedOff(
        [&]() -> engine::GameObject& { return pooledObject(world()); });
}

} // namespace zelk
