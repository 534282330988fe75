/*
 * Builds the desktop services and gives a context their addresses, so this object must outlive the
 * context's use of them.
 */
#include "platform/services/DesktopServices.h"

#include "config/Settings.h"
#include "engine/World.h"
#include "game/scene/GameContext.h"
#include "game/services/AchievementLine.h"

namespace zelk::platform {

// Members are built in declaration order: tables comes first because gameServices and
// notifications keep a reference to it.
DesktopServices::DesktopServices(engine::World& world, SaveDatabase& db, const Settings& settings,
                                 Clipboard& clipboard, UrlLauncher& launcher, bool offline)
    : tables(db), gameServices(world, tables, offline, achievementTitles(settings.gameServices)),
      ads(world), notifications(tables), share(world, clipboard),
      links(launcher, settings.storeWebHost, world.log()) {}

void DesktopServices::attach(GameContext& context) {
    context.gameServices = &gameServices;
    context.ads = &ads;
    context.notifications = &notifications;
    context.share = &share;
    context.links = &links;
    context.clock = &clock;
}

} // namespace zelk::platform
