// Save files that SQLite would open without a word: another application's database, an empty
// file, a link, a file the player cannot write, companions that cannot be used, a journal whose
// committed frames are dropped. Each is named in the log; none is written into or followed.

#include "StoreFixture.h"
#include "game/run/PreferenceKeys.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelk::testing {
namespace {

using platform::SaveDatabase;

// Runs SQL on a file with SQLite directly, as another program would.
void runSql(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

std::set<std::string> filesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A save holding a best score, closed cleanly (no journal left).
void makeSave(const std::filesystem::path& folder, int highScore = 77) {
    Launch launch(folder, CheapCost);
    launch.encrypted.SetInt(keys::HighScore, highScore);
}

const std::string OurTables = "CREATE TABLE plain_preferences (key TEXT PRIMARY KEY NOT NULL, "
                              "value INTEGER NOT NULL) WITHOUT ROWID;"
                              "CREATE TABLE encrypted_preferences (name_hash BLOB PRIMARY KEY NOT "
                              "NULL, record BLOB NOT NULL) WITHOUT ROWID;";

TEST(SaveFileShapes, ANewFileIsMarkedAndAnUnmarkedSaveOfOursIsKeptAndMarked) {
    TempDir fresh;
    {
        Launch launch(fresh.path(), CheapCost);
        EXPECT_EQ(launch.db.queryText("PRAGMA application_id"),
                  std::to_string(SaveDatabase::ApplicationId));
        EXPECT_EQ(launch.db.queryText("PRAGMA user_version"), "1");
    }
    // A save made before the marks: our tables, no application_id.
    TempDir old;
    runSql(old / "saves.db", OurTables + "INSERT INTO plain_preferences VALUES ('TutieDone', 1);");
    Launch launch(old.path(), CheapCost);
    EXPECT_TRUE(launch.db.movedAsidePath().empty());
    EXPECT_EQ(launch.plain.GetInt(keys::TutieDone), 1);
    EXPECT_EQ(launch.db.queryText("PRAGMA application_id"),
              std::to_string(SaveDatabase::ApplicationId));
}

// Such files were once opened and our tables added to them.
TEST(SaveFileShapes, AnotherApplicationsDatabaseIsMovedAsideUntouched) {
    struct Case {
        std::string what;
        std::string sql;
        std::string logged;
    };
    const Case cases[] = {
        {"its own tables", "CREATE TABLE contacts (name TEXT); INSERT INTO contacts VALUES ('a');",
         "another application's tables (contacts)"},
        {"another mark", "PRAGMA application_id = 1234;" + OurTables,
         "another application (application_id 1234)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        runSql(dir / "saves.db", c.sql);
        const auto before = readBytes(dir / "saves.db");
        {
            Launch launch(dir.path(), CheapCost);
            ASSERT_TRUE(launch.db.isOpen());
            EXPECT_EQ(launch.linesWith(c.logged), 1);
            EXPECT_EQ(launch.linesWith("moved aside"), 1);
            ASSERT_FALSE(launch.db.movedAsidePath().empty());
            EXPECT_EQ(readBytes(launch.db.movedAsidePath()), before);
            launch.encrypted.SetInt(keys::HighScore, 3);
        }
        Launch again(dir.path(), CheapCost);
        EXPECT_EQ(again.encrypted.GetInt(keys::HighScore), 3);
    }
}

TEST(SaveFileShapes, ANewerGamesFileIsLeftAsItIs) {
    TempDir dir;
    runSql(dir / "saves.db",
           "PRAGMA application_id = " + std::to_string(SaveDatabase::ApplicationId) +
               "; PRAGMA user_version = 2;" + OurTables);
    const auto before = readBytes(dir / "saves.db");
    Launch launch(dir.path(), CheapCost);
    EXPECT_FALSE(launch.db.isOpen());
    EXPECT_EQ(launch.linesWith("made by a newer version of the game (schema version 2)"), 1);
    EXPECT_EQ(readBytes(dir / "saves.db"), before);
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"saves.db"});
}

// SQLite takes a 0-byte file for a new database: what it held is gone without a word.
TEST(SaveFileShapes, AnEmptyFileIsLoggedAndTheStoresStartEmpty) {
    TempDir dir;
    writeText(dir / "saves.db", "");
    Launch launch(dir.path(), CheapCost);
    EXPECT_TRUE(launch.db.isOpen());
    EXPECT_EQ(launch.linesWith("was empty (0 bytes)"), 1);
    launch.plain.SetInt(keys::FPS30, 1);
    EXPECT_EQ(launch.plain.GetInt(keys::FPS30), 1);
}

// SQLite once followed the link and created its target.
TEST(SaveFileShapes, ASymbolicLinkIsRefusedAndNotFollowed) {
    TempDir elsewhere;
    makeSave(elsewhere.path());
    const auto target = readBytes(elsewhere / "saves.db");
    for (const auto& [what, pointsTo] :
         {std::pair<std::string, std::filesystem::path>{"dangling", elsewhere / "missing.db"},
          {"to a save", elsewhere / "saves.db"}}) {
        SCOPED_TRACE(what);
        TempDir dir;
        std::filesystem::create_symlink(pointsTo, dir / "saves.db");
        {
            Launch launch(dir.path(), CheapCost);
            EXPECT_FALSE(launch.db.isOpen());
            EXPECT_EQ(launch.linesWith("symbolic link, which is not followed"), 1);
            EXPECT_EQ(launch.linesWith("will not be kept"), 1);
            launch.plain.SetInt(keys::FPS30, 1);
        }
        EXPECT_TRUE(std::filesystem::is_symlink(dir / "saves.db"));
        EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"saves.db"});
    }
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "missing.db"));
    EXPECT_EQ(readBytes(elsewhere / "saves.db"), target);
    EXPECT_EQ(filesIn(elsewhere.path()), std::set<std::string>{"saves.db"});
}

// Once each write failed on its own; now the launch says at start that it keeps nothing.
TEST(SaveFileShapes, ACompanionFileThatCannotBeUsedIsNamedAtStart) {
    struct Case {
        std::string name;
        std::string logged;
        void (*make)(const std::filesystem::path&);
    };
    const Case cases[] = {
        {"saves.db-shm", "saves.db-shm is a folder",
         [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
        {"saves.db-shm", "saves.db-shm is a symbolic link",
         [](const std::filesystem::path& p) { std::filesystem::create_symlink("elsewhere", p); }},
        {"saves.db-wal", "saves.db-wal is a FIFO",
         [](const std::filesystem::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        TempDir dir;
        makeSave(dir.path());
        const auto before = readBytes(dir / "saves.db");
        c.make(dir / c.name);
        {
            Launch launch(dir.path(), CheapCost);
            EXPECT_FALSE(launch.db.isOpen());
            EXPECT_EQ(launch.linesWith(c.logged), 1);
            EXPECT_EQ(
                launch.linesWith("left as it is and progress of this launch will not be kept"), 1);
            EXPECT_EQ(launch.linesWith("moved aside"), 0);
        }
        EXPECT_EQ(readBytes(dir / "saves.db"), before);
        std::filesystem::remove(dir / c.name);
        Launch again(dir.path(), CheapCost);
        EXPECT_EQ(again.encrypted.GetInt(keys::HighScore), 77);
    }
}

// Left owned by root after a launch with sudo, or mode 444: it was taken for damage, moved aside
// and replaced by an empty store.
TEST(SaveFileShapes, AFileThePlayerCannotWriteIsLeftExactlyAsItIs) {
    TempDir dir;
    makeSave(dir.path());
    ASSERT_EQ(chmod((dir / "saves.db").c_str(), 0444), 0);
    const auto before = readBytes(dir / "saves.db");
    // What a launch by a player who cannot write the file does; 0 when it left the file alone.
    const auto launchAs = [&]() -> int {
        Launch launch(dir.path(), CheapCost);
        return (launch.db.isOpen() ? 1 : 0) | (launch.db.movedAsidePath().empty() ? 0 : 2) |
               (launch.linesWith("the file can only be read") == 1 ? 0 : 4) |
               (launch.linesWith("left as it is and progress of this launch will not be kept") == 1
                    ? 0
                    : 8);
    };
    if (geteuid() != 0) {
        EXPECT_EQ(launchAs(), 0);
    } else {
        // Root writes any file: the launch runs in a child as an ordinary user, in a folder of its
        // own while the file stays root's.
        constexpr uid_t nobody = 65534;
        ASSERT_EQ(chown(dir.path().c_str(), nobody, nobody), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (setgid(nobody) != 0 || setuid(nobody) != 0) {
                _exit(77);
            }
            _exit(launchAs());
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 77) {
            GTEST_SKIP() << "cannot drop root privileges here to test a file the user cannot write";
        }
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_EQ(readBytes(dir / "saves.db"), before);
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"saves.db"});
}

// SQLite drops the frames of a journal that do not check and says nothing of them.
TEST(SaveFileShapes, AJournalWhoseCommittedFramesAreDroppedIsLogged) {
    // The files of a launch that stopped without closing: the saves are in the journal.
    TempDir live;
    Launch launch(live.path(), CheapCost);
    launch.plain.SetInt(keys::TutieDone, 1);
    launch.encrypted.SetInt(keys::HighScore, 12);
    const auto db = readBytes(live / "saves.db");
    const auto wal = readBytes(live / "saves.db-wal");
    ASSERT_GT(wal.size(), 32u + 24u);

    struct Case {
        std::string what;
        std::size_t offset;
        std::string logged;
    };
    const Case cases[] = {
        {"header", 16, "its header does not check"}, // a salt
        {"last frame", wal.size() - 100,
         "committed frames of the journal saves.db-wal do not "
         "check"}, // page data of the last commit
        {"sound", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeBytes(dir / "saves.db", db);
        auto damaged = wal;
        if (!c.logged.empty()) {
            damaged[c.offset] ^= 0x10;
        }
        writeBytes(dir / "saves.db-wal", damaged);
        Launch opened(dir.path(), CheapCost);
        EXPECT_TRUE(opened.db.isOpen());
        if (c.logged.empty()) {
            EXPECT_EQ(opened.log.lines().size(), 0u) << opened.log.lines().front();
            EXPECT_EQ(opened.encrypted.GetInt(keys::HighScore), 12);
        } else {
            EXPECT_EQ(opened.linesWith(c.logged), 1);
        }
    }
}

} // namespace
} // namespace zelk::testing
