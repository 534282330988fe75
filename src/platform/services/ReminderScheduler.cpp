/*
 * Passes each notification call on to the service tables as a database write. The results of those
 * writes are not handed back, as these methods return nothing.
 */
#include "platform/services/ReminderScheduler.h"

#include "platform/services/ServiceTables.h"

namespace zelk::platform {

void ReminderScheduler::cancelAllNotifications() {
    tables_.cancelPendingReminders();
}

void ReminderScheduler::registerNotificationChannel(const NotificationChannel& channel) {
    tables_.recordChannel({channel.id, channel.name, channel.description, channel.importance});
}

void ReminderScheduler::sendNotification(const Notification& n, std::string_view channelId) {
    // Values are matched to the row's members by position; the final false marks the reminder as
    // pending.
    tables_.recordReminder({n.title, n.text, n.smallIcon, n.largeIcon, n.fireTime.iso(),
                            std::string(channelId), false});
}

} // namespace zelk::platform
