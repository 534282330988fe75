#pragma once
// The one set-up sequence every launch goes through once its world, save stores and outside
// services exist: the context from the settings, the stores and the services; any further
// parts (the run checks, which may put the checked encrypted store in the context); then the
// game scene registered and loaded, and the stores' start-up committed after the first frame's
// start steps, before that frame returns. Both front ends build one; it does not pick a front end.

#include "game/daily/DailyRun.h"
#include "game/scene/GameContext.h"
#include "platform/stores/SaveStores.h"
#include "replay/RunRecorder.h"

#include <concepts>
#include <type_traits>

namespace engine {
class World;
}

namespace zelk {

struct Settings;

// The stores (on disk, or a replay's in memory) and the outside services (scripted or desktop)
// of a launch fill their slots in the context.
template <class Part>
concept ContextPart = requires(Part& part, GameContext& context) {
    part.attach(context);
};

class LaunchScene {
public:
    // `world`, `settings`, `stores`, `services`, `replays` and `more` must outlive this object,
    // which stays where it is made: the scene's behaviours hold the context's address. Every
    // run is recorded; `replays` (may be null) keeps the finished ones. `more` are attached in
    // order after the services.
    template <ContextPart Stores, ContextPart Services, ContextPart... More>
    LaunchScene(engine::World& world, const Settings& settings, Stores& stores, Services& services,
                replay::ReplayShelf* replays, More&... more)
        : context(attachedAll(withSettings(settings, daily), stores, services, more...)),
          recorder(world, context, replays) {
        loadScene(world);
        if constexpr (std::is_same_v<Stores, SaveStores>) {
            commitStartUpLater(world, stores);
        }
    }
    LaunchScene(const LaunchScene&) = delete;
    LaunchScene& operator=(const LaunchScene&) = delete;

    DailyRunState daily; // first: the context holds its address
    GameContext context;
    replay::RunRecorder recorder;

private:
    static GameContext withSettings(const Settings& settings, DailyRunState& daily);
    template <ContextPart... Parts>
    static GameContext attachedAll(GameContext context, Parts&... parts) {
        (parts.attach(context), ...);
        return context;
    }
    void loadScene(engine::World& world);
    // The start-up's writes to the saves are committed in one go, within the first frame.
    static void commitStartUpLater(engine::World& world, SaveStores& stores);
};

} // namespace zelk
