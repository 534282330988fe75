#pragma once
// The save-database tables of the desktop stand-ins, apart from the two preference tables:
// the local leaderboards and achievements, and the reminders the scheduler recorded. SQL is
// fixed text; every value is a bound parameter.

#include <cstdint>
#include <string>
#include <vector>

namespace zelk::platform {

class SaveDatabase;

class ServiceTables {
public:
    struct ScoreRow {
        std::string leaderboardId;
        std::int64_t score;
    };
    struct ReminderRow {
        std::string title, text, smallIcon, largeIcon, fireTime, channelId;
        bool cancelled;
    };
    struct ChannelRow {
        std::string id, name, description;
        int importance;
    };

    // Creates the tables when missing.
    explicit ServiceTables(SaveDatabase& db);

    // A leaderboard keeps each player's best.
    bool recordScore(const std::string& leaderboardId, std::int64_t score);
    std::vector<ScoreRow> bestScores();
    bool recordUnlocked(const std::string& achievementId);
    std::vector<std::string> unlockedAchievements();

    bool recordChannel(const ChannelRow& channel);
    std::vector<ChannelRow> channels();
    bool recordReminder(const ReminderRow& reminder);
    // Marks every pending reminder cancelled (they stay on record).
    bool cancelPendingReminders();
    std::vector<ReminderRow> reminders();

private:
    SaveDatabase& db_;
};

} // namespace zelk::platform
