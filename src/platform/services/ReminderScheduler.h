#pragma once
// The desktop's notification package: it records what a phone would schedule, with every
// field, in the save database. Nothing is shown on the desktop.

#include "game/services/NotificationPackage.h"

namespace zelk::platform {

class ServiceTables;

class ReminderScheduler : public NotificationPackage {
public:
    explicit ReminderScheduler(ServiceTables& tables) : tables_(tables) {}

    void cancelAllNotifications() override;
    void registerNotificationChannel(const NotificationChannel& channel) override;
    void sendNotification(const Notification& notification, std::string_view channelId) override;

private:
    ServiceTables& tables_;
};

} // namespace zelk::platform
