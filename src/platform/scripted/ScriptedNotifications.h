#pragma once
// The notification package of headless runs and tests: keeps the registered channels and the
// notifications scheduled now (cancel all empties the list).

#include "game/services/NotificationPackage.h"

#include <string>
#include <vector>

namespace zelk::services {

class ScriptedNotifications : public NotificationPackage {
public:
    struct Scheduled {
        Notification notification;
        std::string channelId;
    };

    void cancelAllNotifications() override;
    void registerNotificationChannel(const NotificationChannel& channel) override;
    void sendNotification(const Notification& notification, std::string_view channelId) override;

    const std::vector<NotificationChannel>& channels() const { return channels_; }
    const std::vector<Scheduled>& scheduled() const { return scheduled_; }
    int cancellations() const { return cancellations_; }

private:
    std::vector<NotificationChannel> channels_;
    std::vector<Scheduled> scheduled_;
    int cancellations_ = 0;
};

} // namespace zelk::services
