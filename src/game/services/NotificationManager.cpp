/*
 * Keeps one manager registered in the world's statics and drives the reminder from the app's pause
 * state. Starting and resuming both clear what is scheduled or shown, and pausing schedules anew
 * unless the player's setting forbids it. The channel registered at start is the one each reminder
 * is sent on.
 */
#include "game/services/NotificationManager.h"

#include "engine/World.h"
#include "game/run/PreferenceKeys.h"
#include "game/run/PreferenceStores.h"
#include "game/services/LaunchSingleton.h"

namespace zelk {

// The slot is read before it is written, so the first manager claims it and a later one finds
// another object there and is handed to removeDuplicateManager().
void NotificationManager::created() {
    // `_instance` is the world's launch-long slot for this class.
    const NotificationManager* instance = world().statics().get<NotificationManager>();
    gameObject().keepAcrossLoads();
    if (instance && instance != this) {
        removeDuplicateManager(gameObject());
    } else {
        world().statics().set<NotificationManager>(this);
    }
}

void NotificationManager::start() {
    notifications->cancelAllNotifications();
    CreateNotificationChannel();
}

void NotificationManager::appPause(bool pause) {
    if (!pause) {
        notifications->cancelAllNotifications();
        return;
    }
    if (flagOn(*plainStore, keys::NotifOffSettings)) {
        notifications->cancelAllNotifications();
    } else {
        SendNotification();
    }
}

void NotificationManager::CreateNotificationChannel() {
    androidNotificationChannel = NotificationChannel{};
    androidNotificationChannel.id = channelId;
    androidNotificationChannel.name = "Default Channel";
    androidNotificationChannel.importance = importanceHigh;
    androidNotificationChannel.description = "Generic notifications";
    notifications->registerNotificationChannel(androidNotificationChannel);
}

void NotificationManager::SendNotification() {
    Notification notification;
    notification.title = "Zelk Drift";
    notification.text = "Ready for more fun? Beat your high score now!";
    notification.largeIcon = "icon_0";
    // The date carries over: a pause at 22:30 gives 01:30 on the next day.
    notification.fireTime = clock->now().plusHours(3);
    notifications->sendNotification(notification, channelId);
}

} // namespace zelk
