#pragma once
// The one set-up sequence every launch goes through once its world, save stores and outside
// services exist: the context from the settings, the stores and the services; the run checks
// (before the scene, as they may put the checked encrypted store in the context); then the game
// scene registered and loaded. Both front ends build one; it does not pick a front end.

#include "app/RunChecks.h"
#include "app/SaveStores.h"
#include "game/scene/GameContext.h"

#include <concepts>

namespace engine {
class World;
}

namespace zelk {

struct Settings;

// The outside services of a launch (scripted or desktop) fill their slots in the context.
template <class Services>
concept ContextServices = requires(Services& services, GameContext& context) {
    services.attach(context);
};

class LaunchScene {
public:
    // `world`, `settings`, `stores` and `services` must outlive this object, which stays where it
    // is made: the scene's behaviours hold the context's address.
    template <ContextServices Services>
    LaunchScene(engine::World& world, const Settings& settings, SaveStores& stores,
                Services& services, bool checksInvariants)
        : context(attached(contextWithStores(settings, stores), services)),
          checks(world, context, checksInvariants) {
        loadScene(world);
    }
    LaunchScene(const LaunchScene&) = delete;
    LaunchScene& operator=(const LaunchScene&) = delete;

    GameContext context;
    RunChecks checks;

private:
    static GameContext contextWithStores(const Settings& settings, SaveStores& stores);
    template <ContextServices Services>
    static GameContext attached(GameContext context, Services& services) {
        services.attach(context);
        return context;
    }
    void loadScene(engine::World& world);
};

} // namespace zelk
