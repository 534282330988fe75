#include "app/OnlineLaunch.h"

#include "app/CommandLine.h"
#include "app/Launches.h"
#include "config/Settings.h"
#include "engine/World.h"
#include "game/scene/GameContext.h"
#include "platform/stores/ReplayFiles.h"
#include "platform/stores/SaveStores.h"

#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>

namespace zelk {

namespace {

std::vector<std::pair<std::string, std::string>> achievementTitles(const GameServiceIds& ids) {
    return {{ids.achievementHighScore50, "Score 50 in a run"},
            {ids.achievementHighScore100, "Score 100 in a run"},
            {ids.achievementCollect50Coins, "Own 50 coins"},
            {ids.achievementCollect100Coins, "Own 100 coins"}};
}

nlohmann::json boardJson(const std::optional<online::BoardView>& board) {
    if (!board) {
        return nullptr;
    }
    nlohmann::json entries = nlohmann::json::array();
    for (const online::BoardRow& row : board->top) {
        entries.push_back({{"rank", row.rank},
                           {"displayName", row.displayName},
                           {"score", row.score},
                           {"verified", row.verified}});
    }
    return {{"board", board->board},
            {"seed", board->seed},
            {"players", board->players},
            {"entries", entries},
            {"rank", board->mine ? nlohmann::json(board->mine->rank) : nlohmann::json(nullptr)},
            {"best", board->mine ? nlohmann::json(board->mine->score) : nlohmann::json(nullptr)}};
}

// The best run the server stored, as Share links it.
nlohmann::json sharedRunJson(const std::optional<SharedRun>& run) {
    if (!run) {
        return nullptr;
    }
    return {{"server", run->server}, {"replayId", run->replayId}, {"score", run->score}};
}

} // namespace

std::optional<std::string> onlineServerOf(const LaunchBasics& launch) {
    if (launch.options.online) {
        return launch.options.online;
    }
    if (!launch.settings.onlineServer.empty() && !launch.options.offline) {
        return launch.settings.onlineServer;
    }
    return std::nullopt;
}

std::unique_ptr<online::OnlineGameServices>
makeOnlineServices(engine::World& world, SaveStores& stores, const LaunchBasics& launch,
                   const std::string& server, online::ScreenPresenter presenter) {
    online::OnlineOptions options;
    options.serverUrl = server;
    options.displayName = launch.settings.onlineDisplayName;
    options.bestReplay = launch.dataFolder / platform::ReplayFiles::bestName;
    options.dailyBestReplay = launch.dataFolder / platform::ReplayFiles::dailyName;
    options.achievementTitles = achievementTitles(launch.settings.gameServices);
    // Signed requests carry the real time: the server judges their freshness by its own clock.
    options.nowSeconds = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    return std::make_unique<online::OnlineGameServices>(world.mainThread(), stores.encrypted(),
                                                        std::move(options), std::move(presenter));
}

void addOnlineCommands(console::Console& console, online::OnlineGameServices& client) {
    console.addCommand("online wait", {},
                       "wait until the server has answered every request (at most 60 s)",
                       [&client](const console::CommandArgs&) {
                           if (!client.waitIdle(60.0)) {
                               throw console::CommandError("the server did not answer within 60 s");
                           }
                       });
    console.addCommand(
        "online daily",
        {console::ArgRule::integer("SEED", 0, std::numeric_limits<std::int64_t>::max())},
        "the seed of the day's run, whose board the leaderboard screen also shows",
        [&client](const console::CommandArgs& args) {
            client.setDailySeed(static_cast<std::uint64_t>(args.integer(0)));
        });
}

console::Console::JsonSource onlineDump(const online::OnlineGameServices& client) {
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
