#include "game/services/NotificationManager.h"

#include "engine/World.h"
#include "game/run/PreferenceKeys.h"
#include "platform/scripted/ScriptedClock.h"
#include "platform/scripted/ScriptedNotifications.h"
#include "platform/stores/MemoryPreferenceStores.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

class NotificationManagerTest : public ::testing::Test {
protected:
    // The scene function runs at load time and once per load, so setting the clock after
    // registering it is early enough, and loading twice creates a second manager.
    NotificationManagerTest() {
        world.registerScene("Game", [this](engine::World& w) {
            auto& manager =
                w.createObject("NotificationManager").addBehaviour<NotificationManager>();
            manager.notifications = &notifications;
            manager.plainStore = &plain;
            manager.clock = &clock;
        });
        clock.set({2026, 3, 14, 20, 0, 0});
    }
    void load() {
        world.loadScene("Game");
        world.runFrame(0.02f);
        world.runFrame(0.02f);
    }

    engine::World world;
    services::ScriptedNotifications notifications;
    services::ScriptedClock clock;
    platform::MemoryPlainStore plain;
};

TEST_F(NotificationManagerTest, FirstFrameCancelsLeftoversAndRegistersTheChannel) {
    // Sent before any manager exists, so an empty list after the load means the manager's start-up
    // cleared it.
    notifications.sendNotification({}, "0"); // left by an earlier launch
    load();
    EXPECT_TRUE(notifications.scheduled().empty());
    ASSERT_EQ(notifications.channels().size(), 1u);
    const NotificationChannel& channel = notifications.channels()[0];
    EXPECT_EQ(channel.id, "0");
    EXPECT_EQ(channel.name, "Default Channel");
    EXPECT_EQ(channel.importance, 4);
    EXPECT_EQ(channel.description, "Generic notifications");
}

// The reminder is set three hours after leaving: 20:00 gives 23:00 the same day. Coming back at
// 21:00, before it is due, must remove it.
TEST_F(NotificationManagerTest, BackgroundAtEightSchedulesElevenAndReturnCancels) {
    load(); // fresh install: the reminder is on
    world.appPause(true);
    ASSERT_EQ(notifications.scheduled().size(), 1u);
    const auto& sent = notifications.scheduled()[0];
    EXPECT_EQ(sent.channelId, "0");
    EXPECT_EQ(sent.notification.title, "Zelk Drift");
    EXPECT_EQ(sent.notification.text, "Ready for more fun? Beat your high score now!");
    EXPECT_EQ(sent.notification.largeIcon, "icon_0");
    EXPECT_EQ(sent.notification.fireTime.iso(), "2026-03-14T23:00:00");

    clock.set({2026, 3, 14, 21, 0, 0});
    world.appPause(false);
    EXPECT_TRUE(notifications.scheduled().empty());
}

// An absent setting means the reminder is on, and any value other than 0 turns it off; 2 and -1
// guard against a test for exactly 1. The second pause must also drop the reminder left pending by
// the first, not merely add none.
TEST_F(NotificationManagerTest, ReminderOffSchedulesNothingForAnyNonZeroValue) {
    for (int off : {1, 2, -1}) {
        load();
        world.appPause(true); // one pending from while the reminder was on
        plain.values[std::string(keys::NotifOffSettings)] = off;
        world.appPause(true);
        EXPECT_TRUE(notifications.scheduled().empty()) << off;
        // Without this the next pass would start with the reminder off and have nothing pending to
        // cancel.
        plain.values.erase(std::string(keys::NotifOffSettings));
    }
}

TEST_F(NotificationManagerTest, ReloadKeepsTheFirstInstanceHandlingPauses) {
    load();
    NotificationManager* first = world.statics().get<NotificationManager>();
    load();
    EXPECT_EQ(world.statics().get<NotificationManager>(), first);
    int managers = 0;
    for (const auto& object : world.objects()) {
        // The comparison adds 1 for an object that has the manager and 0 for the others.
        managers += object->behaviour<NotificationManager>() != nullptr;
    }
    EXPECT_EQ(managers, 1);
    world.appPause(true);
    EXPECT_EQ(notifications.scheduled().size(), 1u); // one reminder, not one per copy
}

// Three hours carry past midnight in the later cases: 22:30:05 on 31 December becomes 01:30:05 in
// the new year, and 28 February leads to the 29th in 2028 but to 1 March in 2027.
TEST(LocalDateTimeTest, AddingHoursRollsTheCalendar) {
    struct Case {
        LocalDateTime from;
        const char* expected;
    };
    const Case cases[] = {
        {{2026, 3, 14, 20, 0, 0}, "2026-03-14T23:00:00"},
        {{2026, 12, 31, 22, 30, 5}, "2027-01-01T01:30:05"},
        {{2028, 2, 28, 23, 0, 0}, "2028-02-29T02:00:00"}, // leap year
        {{2027, 2, 28, 23, 0, 0}, "2027-03-01T02:00:00"},
    };
    for (const Case& c : cases) {
        // The index comes from the element's address, so the loop variable has to be a reference;
        // a copy would not lie inside the array.
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(cases)));
        EXPECT_EQ(c.from.plusHours(3).iso(), c.expected);
    }
}

TEST(LocalDateTimeTest, ParsingRejectsWhatIsNotADateAndTime) {
    std::string error;
    EXPECT_EQ(LocalDateTime::parseIso("2026-03-14T20:00:00", error),
              (LocalDateTime{2026, 3, 14, 20, 0, 0}));
    // In order: a space for the T, a day February lacks, month 13, hour 24, no separators, and a
    // letter in the seconds.
    for (const char* bad : {"2026-03-14 20:00:00", "2026-02-30T10:00:00", "2026-13-01T10:00:00",
                            "2026-03-14T24:00:00", "20260314T200000", "2026-03-14T20:00:0x"}) {
        // Cleared on each pass so that a message left by the previous input cannot satisfy the
        // check below.
        error.clear();
        EXPECT_FALSE(LocalDateTime::parseIso(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

} // namespace
} // namespace zelk::testing
