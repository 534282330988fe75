#pragma once
// Schedules one reminder three hours ahead whenever the app goes to the background with the
// reminder on, and cancels the app's notifications whenever it comes back. One instance lives
// for the whole launch.

#include "engine/Behaviour.h"
#include "game/services/NotificationPackage.h"

#include <string_view>

namespace zelk {

class PlainPreferenceStore;
class LocalClock;

class NotificationManager : public engine::Behaviour {
public:
    // Set by the scene.
    NotificationPackage* notifications = nullptr;
    PlainPreferenceStore* plainStore = nullptr;
    LocalClock* clock = nullptr;

    void created() override;
    void start() override;
    void appPause(bool pause) override;

private:
    void CreateNotificationChannel();
    void SendNotification();

    NotificationChannel androidNotificationChannel;
    static constexpr std::string_view channelId = "0";
};

} // namespace zelk
