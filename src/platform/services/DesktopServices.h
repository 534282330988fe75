#pragma once
// The outside services of a desktop launch, built together: local game services and the
// reminder record in the save database, house ads, clipboard share, links through the system
// and the machine's clock. A front end with a window supplies the clipboard and link hooks.

#include "platform/services/ClipboardShare.h"
#include "platform/services/DesktopHooks.h"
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
} // namespace zelk

namespace zelk::platform {

class SaveDatabase;

struct DesktopServices {
    // `offline`: the local profile never signs in (the --offline option).
    DesktopServices(engine::World& world, SaveDatabase& db, const Settings& settings,
                    Clipboard& clipboard, UrlLauncher& launcher, bool offline);
    void attach(GameContext& context);

    ServiceTables tables;
    LocalGameServices gameServices;
    HouseAdNetwork ads;
    ReminderScheduler notifications;
    ClipboardShare share;
    DesktopLinkOpener links;
    SystemClock clock;
};

} // namespace zelk::platform
