/*
 * Keeps scores, achievements, notification channels and reminders in four tables of the save
 * database. The constructor creates the tables, and each method then prepares its own statement,
 * binds the values and runs it. Writers return false as soon as one step fails, while readers
 * return the rows they got, so a failed read looks like an empty or shorter list.
 */
#include "platform/services/ServiceTables.h"

#include "platform/stores/SaveDatabase.h"

namespace zelk::platform {

namespace {

// The primary key allows one row for each leaderboard, which the upsert in recordScore relies on.
constexpr std::string_view CreateScores =
    "CREATE TABLE IF NOT EXISTS local_leaderboard ("
    "leaderboard_id TEXT PRIMARY KEY NOT NULL, best_score INTEGER NOT NULL) WITHOUT ROWID";
constexpr std::string_view CreateAchievements =
    "CREATE TABLE IF NOT EXISTS local_achievements ("
    "achievement_id TEXT PRIMARY KEY NOT NULL) WITHOUT ROWID";
constexpr std::string_view CreateChannels =
    "CREATE TABLE IF NOT EXISTS notification_channels ("
    "id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL, importance INTEGER NOT NULL, "
    "description TEXT NOT NULL) WITHOUT ROWID";
// SQLite fills in an INTEGER PRIMARY KEY that an insert leaves out, so identical reminders can be
// stored side by side.
constexpr std::string_view CreateReminders =
    "CREATE TABLE IF NOT EXISTS scheduled_notifications ("
    "id INTEGER PRIMARY KEY, title TEXT NOT NULL, text TEXT NOT NULL, small_icon TEXT NOT NULL, "
    "large_icon TEXT NOT NULL, fire_time TEXT NOT NULL, channel_id TEXT NOT NULL, "
    "cancelled INTEGER NOT NULL DEFAULT 0)";

// Makes an owned copy, because SQLite's column text does not outlast the next step of the
// statement.
std::string text(const Statement& s, int column) {
    return std::string(s.columnText(column));
}

} // namespace

ServiceTables::ServiceTables(SaveDatabase& db) : db_(db) {
    // IF NOT EXISTS leaves a table that is already there as it is, so changing a column in the
    // texts above does not alter existing saves.
    for (std::string_view sql :
         {CreateScores, CreateAchievements, CreateChannels, CreateReminders}) {
        db_.execute(sql);
    }
}

// Inserts the first score for a board and afterwards keeps the larger one: with 40 stored, 25
// leaves 40 and 60 replaces it. Both cases return true, so the result tells whether the write
// worked, not whether the score was a new best.
bool ServiceTables::recordScore(const std::string& leaderboardId, std::int64_t score) {
    Statement s = db_.prepare("INSERT INTO local_leaderboard (leaderboard_id, best_score) "
                              "VALUES (?1, ?2) ON CONFLICT (leaderboard_id) DO UPDATE SET "
                              "best_score = max(best_score, excluded.best_score)");
    return s.valid() && s.bind(1, leaderboardId) && s.bind(2, score) && s.run();
}

std::vector<ServiceTables::ScoreRow> ServiceTables::bestScores() {
    std::vector<ScoreRow> rows;
    Statement s = db_.prepare(
        "SELECT leaderboard_id, best_score FROM local_leaderboard ORDER BY leaderboard_id");
    // Any step result other than a row ends the loop, whether the rows ran out or the step failed.
    while (s.valid() && s.step() == Statement::Step::Row) {
        rows.push_back({text(s, 0), s.columnInt(1)});
    }
    return rows;
}

// Unlocking the same achievement again changes nothing and still counts as success.
bool ServiceTables::recordUnlocked(const std::string& achievementId) {
    Statement s = db_.prepare(
        "INSERT INTO local_achievements (achievement_id) VALUES (?1) ON CONFLICT DO NOTHING");
    return s.valid() && s.bind(1, achievementId) && s.run();
}

std::vector<std::string> ServiceTables::unlockedAchievements() {
    std::vector<std::string> ids;
    Statement s =
        db_.prepare("SELECT achievement_id FROM local_achievements ORDER BY achievement_id");
    while (s.valid() && s.step() == Statement::Step::Row) {
        ids.push_back(text(s, 0));
    }
    return ids;
}

// Registering a known id overwrites its name, importance and description, so the latest
// registration wins.
bool ServiceTables::recordChannel(const ChannelRow& c) {
    Statement s =
        db_.prepare("INSERT INTO notification_channels (id, name, importance, description) "
                    "VALUES (?1, ?2, ?3, ?4) ON CONFLICT (id) DO UPDATE SET name = excluded.name, "
                    "importance = excluded.importance, description = excluded.description");
    return s.valid() && s.bind(1, c.id) && s.bind(2, c.name) &&
           s.bind(3, std::int64_t{c.importance}) && s.bind(4, c.description) && s.run();
}

std::vector<ServiceTables::ChannelRow> ServiceTables::channels() {
    std::vector<ChannelRow> rows;
    // Columns are selected in the order of ChannelRow's members, which differs from the table's
    // own order; the braced row below depends on it.
    Statement s = db_.prepare(
        "SELECT id, name, description, importance FROM notification_channels ORDER BY id");
    while (s.valid() && s.step() == Statement::Step::Row) {
        rows.push_back({text(s, 0), text(s, 1), text(s, 2), static_cast<int>(s.columnInt(3))});
    }
    return rows;
}

// Adds a new row on every call; nothing is merged or replaced.
bool ServiceTables::recordReminder(const ReminderRow& r) {
    Statement s = db_.prepare(
        "INSERT INTO scheduled_notifications (title, text, small_icon, large_icon, fire_time, "
        "channel_id, cancelled) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    return s.valid() && s.bind(1, r.title) && s.bind(2, r.text) && s.bind(3, r.smallIcon) &&
           s.bind(4, r.largeIcon) && s.bind(5, r.fireTime) && s.bind(6, r.channelId) &&
           s.bind(7, std::int64_t{r.cancelled ? 1 : 0}) && s.run();
}

// Succeeds with nothing pending too, since an UPDATE that matches no row is not an error.
// Reminders recorded afterwards are not affected.
bool ServiceTables::cancelPendingReminders() {
    Statement s =
        db_.prepare("UPDATE scheduled_notifications SET cancelled = 1 WHERE cancelled = 0");
    return s.valid() && s.run();
}

std::vector<ServiceTables::ReminderRow> ServiceTables::reminders() {
    std::vector<ReminderRow> rows;
    // Ordering by id gives the order of recording, and cancelled reminders are included, so
    // callers must check the flag.
    Statement s = db_.prepare("SELECT title, text, small_icon, large_icon, fire_time, channel_id, "
                              "cancelled FROM scheduled_notifications ORDER BY id");
    while (s.valid() && s.step() == Statement::Step::Row) {
        rows.push_back({text(s, 0), text(s, 1), text(s, 2), text(s, 3), text(s, 4), text(s, 5),
                        s.columnInt(6) != 0});
    }
    return rows;
}

} // namespace zelk::platform
