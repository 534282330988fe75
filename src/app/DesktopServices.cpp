/*
 * Builds the services of a windowed launch around one world and one save database, then lends them
 * to the game by address. The game services and the reminders share the same tables object.
 */
#include "app/DesktopServices.h"

#include "app/Settings.h"
#include "engine/World.h"
#include "game/scene/GameContext.h"

namespace zelk {

namespace {

// What the local achievements screen calls each achievement.
std::vector<std::pair<std::string, std::string>> achievementTitles(const GameServiceIds& ids) {
    // Pairs each id from the settings with its title, so other ids need no change here.
    return {{ids.achievementHighScore50, "Score 50 in a run"},
            {ids.achievementHighScore100, "Score 100 in a run"},
            {ids.achievementCollect50Coins, "Own 50 coins"},
            {ids.achievementCollect100Coins, "Own 100 coins"}};
}

} // namespace

// Members are built in the order the struct declares them, and the tables must stay first because
// later members receive them.
DesktopServices::DesktopServices(engine::World& world, platform::SaveDatabase& database,
                                 const Settings& settings, bool offline,
                                 platform::Clipboard& clipboard, platform::UrlLauncher& launcher)
    : tables(database),
      gameServices(world, tables, offline, achievementTitles(settings.gameServices)), ads(world),
      notifications(tables), share(world, clipboard),
      links(launcher, settings.storeWebHost, world.log()) {}

// The context gets bare addresses, so this object must stay in place and outlive it.
void DesktopServices::attach(GameContext& context) {
    context.gameServices = &gameServices;
    context.ads = &ads;
    context.notifications = &notifications;
    context.share = &share;
    context.links = &links;
    context.clock = &clock;
}

} // namespace zelk
