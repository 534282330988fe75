/*
 * Owns one set of scripted services and gives a context their addresses, so it must outlive the
 * context's use of them.
 */
#include "platform/scripted/ScriptedServices.h"

#include "engine/World.h"
#include "game/scene/GameContext.h"

namespace zelk::services {

ScriptedServices::ScriptedServices(engine::World& world)
    : gameServices(world.mainThread()), ads(world.mainThread()) {}

void ScriptedServices::attach(GameContext& context) {
    context.gameServices = &gameServices;
    context.ads = &ads;
    context.notifications = &notifications;
    // One object takes both roles.
    context.share = &links;
    context.links = &links;
    context.clock = &clock;
}

} // namespace zelk::services
