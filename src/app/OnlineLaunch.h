#pragma once
// A launch's game services on the leaderboard server, when one is set (--online, over the
// settings' online.server): the online client, put in the context in place of the launch's own
// game-services client, and its console commands.

#include "app/OnlineSettings.h"
#include "console/Console.h"
#include "game/scene/GameContext.h"
#include "online/OnlineGameServices.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {
class World;
}

namespace zelk {

class SaveStores;
struct LaunchBasics;

std::unique_ptr<online::OnlineGameServices>
makeOnlineServices(engine::World& world, SaveStores& stores, const LaunchBasics& launch,
                   const std::string& server, online::ScreenPresenter presenter = {});

// The launch's services with the online client (if any) in the game-services slot.
template <class Services> struct WithOnline {
    Services& services;
    GameServicesClient* online;
    void attach(GameContext& context) {
        services.attach(context);
        if (online) {
            context.gameServices = online;
        }
    }
};

// `online wait` (until every request is answered; the next frame runs their completions),
// `online daily SEED` (the daily board the leaderboard screen shows too) and what
// `dump services` shows of the client.
void addOnlineCommands(console::Console& console, online::OnlineGameServices& client);
console::Console::JsonSource onlineDump(const online::OnlineGameServices& client);

} // namespace zelk
