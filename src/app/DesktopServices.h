#pragma once
// The outside services of a launch with a window: the desktop stand-ins. A local game-services
// profile (signed in unless --offline) and the reminder records live in the save database;
// house ads draw their banner and video over the game; share goes to the clipboard; links open
// through the system (store links as the store's web listing).

#include "platform/services/ClipboardShare.h"
#include "platform/services/DesktopLinkOpener.h"
#include "platform/services/HouseAdNetwork.h"
#include "platform/services/LocalGameServices.h"
#include "platform/services/ReminderScheduler.h"
#include "platform/services/ServiceTables.h"
#include "platform/services/SystemClock.h"

namespace engine {
class World;
}

namespace zelk {

struct GameContext;
struct Settings;

struct DesktopServices {
    // The clipboard and the launcher come from the window front end and must outlive this.
    DesktopServices(engine::World& world, platform::SaveDatabase& database,
                    const Settings& settings, bool offline, platform::Clipboard& clipboard,
                    platform::UrlLauncher& launcher);
    void attach(GameContext& context);

    platform::ServiceTables tables;
    platform::LocalGameServices gameServices;
    platform::HouseAdNetwork ads;
    platform::ReminderScheduler notifications;
    platform::ClipboardShare share;
    platform::DesktopLinkOpener links;
    platform::SystemClock clock;
};

} // namespace zelk
