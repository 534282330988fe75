#pragma once
// The local-notification package: channels, scheduled notifications, cancel all. Records carry
// the fields the game sets; every other option keeps its zero or empty value.

#include "game/services/LocalClock.h"

#include <string>
#include <string_view>

namespace zelk {

// Android importance levels.
inline constexpr int importanceHigh = 4;

struct NotificationChannel {
    std::string id;
    std::string name;
    int importance = 0;
    std::string description;
};

struct Notification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    LocalDateTime fireTime;
};

class NotificationPackage {
public:
    virtual ~NotificationPackage() = default;
    // Removes every notification of the app, scheduled or shown.
    virtual void cancelAllNotifications() = 0;
    // Registering the same identifier again is harmless.
    virtual void registerNotificationChannel(const NotificationChannel& channel) = 0;
    // Scheduled for its fire time; shown then even while the app is away or closed.
    virtual void sendNotification(const Notification& notification, std::string_view channelId) = 0;
};

} // namespace zelk
