#pragma once
// Namespace zelk::services: the scripted stand-ins for the outside services.
//
// The outside services of a headless launch: scripted stand-ins that the console drives
// (sign-ins fail and no ad is ever ready unless a script says otherwise).

#include "platform/scripted/ScriptedAdNetwork.h"
#include "platform/scripted/ScriptedClock.h"
#include "platform/scripted/ScriptedGameServices.h"
#include "platform/scripted/ScriptedLinks.h"
#include "platform/scripted/ScriptedNotifications.h"

namespace engine {
class World;
}

namespace zelk {
struct GameContext;
}

namespace zelk::services {

struct ScriptedServices {
    explicit ScriptedServices(engine::World& world);
    void attach(GameContext& context);

    ScriptedGameServices gameServices;
    ScriptedAdNetwork ads;
    ScriptedNotifications notifications;
    ScriptedLinks links;
    ScriptedClock clock;
};

} // namespace zelk::services
