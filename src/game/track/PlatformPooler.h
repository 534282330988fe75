#pragma once
// A pool of copies of one platform template. The copies are made up front at the first frame
// and handed out disabled; a copy counts as free again once it is disabled (its own platform
// behaviour does that after it has sunk). Copies are never destroyed.
//
// The list exists from construction, so a request that comes before the first frame is served
// like any other: the pool grows by one copy.

#include "engine/Behaviour.h"
#include "engine/World.h"

#include <cstdint>
#include <vector>

namespace zelk {

class PlatformPooler : public engine::Behaviour {
public:
    engine::Template pooledObject;
    std::int32_t pooledAmount = 0;
    std::vector<engine::GameObject*> pooledObjects;

    void start() override;

    // The first copy that is not active in the hierarchy, still disabled and wherever it was
    // left; a new copy when every one is in use. The caller places it and then enables it.
    engine::GameObject* GetPooledObject();

private:
    engine::GameObject* makeCopy();
};

// The eleven pools share one implementation; the scene gives each its own template.
class BasicPlatformPooler final : public PlatformPooler {};
class BasicPlatformTurnRightPooler final : public PlatformPooler {};
class BasicPlatformTurnLeftPooler final : public PlatformPooler {};
class BasicPlatformJumpPooler final : public PlatformPooler {};
class BasicPlatformJumpDownPooler final : public PlatformPooler {};
class SpikePlatformPooler final : public PlatformPooler {};
class BasicPlatformPUPooler final : public PlatformPooler {};
class SideMovingPlatformPooler final : public PlatformPooler {};
class ChargingPlatformPooler final : public PlatformPooler {};
class FakePlatformTurnRightPooler final : public PlatformPooler {};
class FakePlatformTurnLeftPooler final : public PlatformPooler {};

} // namespace zelk
