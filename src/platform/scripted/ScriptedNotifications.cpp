/*
 * Keeps notification requests in plain lists that can be read back afterwards.
 */
#include "platform/scripted/ScriptedNotifications.h"

namespace zelk::services {

void ScriptedNotifications::cancelAllNotifications() {
    scheduled_.clear();
    ++cancellations_;
}

// Registering an id again overwrites its entry in place, so ids stay unique and keep their first
// position.
void ScriptedNotifications::registerNotificationChannel(const NotificationChannel& channel) {
    for (auto& existing : channels_) {
        if (existing.id == channel.id) {
            existing = channel;
            return;
        }
    }
    channels_.push_back(channel);
}

void ScriptedNotifications::sendNotification(const Notification& notification,
                                             std::string_view channelId) {
    scheduled_.push_back({notification, std::string(channelId)});
}

} // namespace zelk::services
