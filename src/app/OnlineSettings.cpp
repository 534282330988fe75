/*
 * Decides which server a launch uses and gathers the options its online client is built with. An
 * address on the command line comes first and is returned even when the launch is also marked
 * offline; the offline option only keeps the settings' server from being used.
 */
#include "app/OnlineSettings.h"

#include "app/CommandLine.h"
#include "app/Launches.h"
#include "config/Settings.h"
#include "game/services/AchievementLine.h"
#include "platform/stores/ReplayFiles.h"

#include <chrono>

namespace zelk {

std::optional<std::string> onlineServerOf(const LaunchBasics& launch) {
    if (launch.options.online) {
        return launch.options.online;
    }
    if (!launch.settings.onlineServer.empty() && !launch.options.offline) {
        return launch.settings.onlineServer;
    }
    return std::nullopt;
}

online::OnlineOptions onlineOptionsOf(const LaunchBasics& launch, const std::string& server) {
    online::OnlineOptions options;
    options.serverUrl = server;
    options.displayName = launch.settings.onlineDisplayName;
    options.bestReplay = launch.dataFolder / platform::ReplayFiles::bestName;
    options.dailyBestReplay = launch.dataFolder / platform::ReplayFiles::dailyName;
    options.achievementTitles = achievementTitles(launch.settings.gameServices);
    // A function, not a fixed time, so a long launch still gets the current second at each call.
    options.nowSeconds = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    return options;
}

} // namespace zelk
