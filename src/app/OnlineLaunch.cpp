/*
 * Creates the online client for a launch and gives the console its commands and its dump. The
 * client works with the world's main thread and the encrypted store, and gets its remaining
 * options from the launch and the server address. The commands and the dump source hold a
 * reference to the client, so it must outlive them.
 */
#include "app/OnlineLaunch.h"

#include "app/CommandLine.h"
#include "app/Launches.h"
#include "app/OnlineDump.h"
#include "config/Settings.h"
#include "engine/World.h"
#include "game/scene/GameContext.h"
#include "platform/stores/SaveStores.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace zelk {

std::unique_ptr<online::OnlineGameServices>
makeOnlineServices(engine::World& world, SaveStores& stores, const LaunchBasics& launch,
                   const std::string& server, online::ScreenPresenter presenter) {
    return std::make_unique<online::OnlineGameServices>(world.mainThread(), stores.encrypted(),
                                                        onlineOptionsOf(launch, server),
                                                        std::move(presenter));
}

void addOnlineCommands(console::Console& console, online::OnlineGameServices& client) {
    console.addCommand("online wait", {},
                       "wait until the server has answered every request (at most 60 s)",
                       [&client](const console::CommandArgs&) {
                           // Blocks for at most 60 s; a timeout becomes a command error, so that a
                           // script does not go on as if the answers were in.
                           if (!client.waitIdle(60.0)) {
                               throw console::CommandError("the server did not answer within 60 s");
                           }
                       });
    console.addCommand(
        "online daily",
        {console::ArgRule::integer("SEED", 0, std::numeric_limits<std::int64_t>::max())},
        "the seed of the day's run, whose board the leaderboard screen also shows",
        [&client](const console::CommandArgs& args) {
            // The argument rule starts at 0, so the cast to unsigned keeps the value. Seeds above
            // the signed 64-bit maximum cannot be entered here.
            client.setDailySeed(static_cast<std::uint64_t>(args.integer(0)));
        });
}

console::Console::JsonSource onlineDump(const online::OnlineGameServices& client) {
    // Returns a function instead of a finished JSON value, so each dump shows the client's state
    // at that moment.
    return [&client] {
        return nlohmann::json{{"playerId", client.playerId()},
                              {"submissions", client.submissions()},
                              {"errors", client.errors()},
                              {"screens", client.screensOpened()},
                              {"board", boardJson(client.lastBoard())},
                              {"dailyBoard", boardJson(client.lastDailyBoard())},
                              {"sharedRun", sharedRunJson(client.sharedRun())}};
    };
}

} // namespace zelk
