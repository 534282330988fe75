// Opening the save file: damaged files are moved aside and replaced, never crashed on; and the
// statement API later tables use.

#include "StoreFixture.h"
#include "game/run/PreferenceKeys.h"
#include "support/TempDir.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <random>

namespace zelk::testing {
namespace {

using platform::Statement;

// Matches on the prefix alone, so the -wal and -shm companions of a moved file are returned too,
// and a caller has to tell them apart by suffix. The order is whatever the directory gives.
std::vector<std::filesystem::path> movedAsideFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("saves.db.damaged-")) {
            found.push_back(entry.path());
        }
    }
    return found;
}

TEST(SaveDatabase, AFileThatIsNotADatabaseIsMovedAsideAndAFreshOneWorks) {
    TempDir dir;
    writeText(dir / "saves.db", std::string(5000, 'z'));
    writeText(dir / "saves.db-wal", "not a wal either");
    {
        Launch launch(dir.path());
        ASSERT_TRUE(launch.db.isOpen());
        EXPECT_EQ(launch.linesWith("moved aside"), 1);
        EXPECT_FALSE(launch.db.movedAsidePath().empty());
        EXPECT_FALSE(launch.plain.HasKey(keys::TutieDone));
        launch.plain.SetInt(keys::TutieDone, 1);
        launch.encrypted.SetInt(keys::HighScore, 12);
    }
    // The first launch has gone out of scope and closed, so these values come from the replacement
    // file on disk. Another "moved aside" line here would mean the replacement itself was taken
    // for damage.
    Launch again(dir.path());
    EXPECT_EQ(again.plain.GetInt(keys::TutieDone), 1);
    EXPECT_EQ(again.encrypted.GetInt(keys::HighScore), 12);
    EXPECT_EQ(again.linesWith("moved aside"), 0);
    // The damaged file and its WAL are kept as they were found.
    int kept = 0;
    for (const auto& file : movedAsideFiles(dir.path())) {
        const std::string name = file.filename().string();
        // The main file and its WAL make the two that are counted. A -shm file is passed over, so
        // the count holds whether or not one was moved.
        if (name.ends_with("-wal")) {
            EXPECT_EQ(readBytes(file).size(), 16u);
            ++kept;
        } else if (!name.ends_with("-shm")) {
            EXPECT_EQ(readBytes(file).size(), 5000u);
            ++kept;
        }
    }
    EXPECT_EQ(kept, 2);
}

TEST(SaveDatabase, TablesOfAnotherShapeAreTreatedAsDamage) {
    TempDir dir;
    {
        engine::Log log;
        platform::SaveDatabase db(dir.path(), log);
        // DROP TABLE without IF EXISTS fails on an absent table, so this also shows that opening
        // the database created it. The file stays a sound SQLite database; only the shape of the
        // table is wrong.
        ASSERT_TRUE(db.execute("DROP TABLE plain_preferences"));
        ASSERT_TRUE(db.execute("CREATE TABLE plain_preferences (key TEXT, value INTEGER)"));
    }
    Launch launch(dir.path());
    EXPECT_EQ(launch.linesWith("moved aside"), 1);
    launch.plain.SetInt(keys::FPS30, 1);
    EXPECT_EQ(launch.plain.GetInt(keys::FPS30), 1);
}

TEST(SaveDatabase, AFolderWhereTheFileShouldBeIsMovedAside) {
    TempDir dir;
    std::filesystem::create_directory(dir / "saves.db");
    Launch launch(dir.path());
    EXPECT_TRUE(launch.db.isOpen());
    EXPECT_EQ(launch.linesWith("moved aside"), 1);
    launch.plain.SetInt(keys::FPS30, 1);
    EXPECT_EQ(launch.plain.GetInt(keys::FPS30), 1);
}

TEST(SaveDatabase, AFolderThatIsMissingLeavesTheStoresEmptyButWorkingForTheGame) {
    TempDir dir;
    // The missing folder is not created. Nothing was found to be damaged either, so the launch
    // must report neither a moved file nor an open database.
    Launch launch(dir / "missing");
    EXPECT_FALSE(launch.db.isOpen());
    EXPECT_TRUE(launch.db.movedAsidePath().empty());
    EXPECT_EQ(launch.linesWith("moved aside"), 0);
    launch.plain.SetInt(keys::FPS30, 1);
    EXPECT_FALSE(launch.plain.HasKey(keys::FPS30));
    EXPECT_EQ(launch.linesWith("could not save"), 1);
}

// A sound file that cannot be opened for a reason outside it stays where it is, untouched.
TEST(SaveDatabase, ASoundFileThatCannotBeOpenedForNowIsLeftAsItIs) {
    TempDir dir;
    {
        Launch launch(dir.path());
        launch.encrypted.SetInt(keys::HighScore, 77);
    }
    // The launch has closed, so SQLite has merged the WAL into saves.db and removed it. These
    // bytes are the whole save, and the name saves.db-wal is free for the directory made next.
    const auto before = readBytes(dir / "saves.db");
    std::filesystem::create_directory(dir / "saves.db-wal"); // the journal cannot be opened
    {
        Launch blocked(dir.path());
        EXPECT_FALSE(blocked.db.isOpen());
        EXPECT_EQ(blocked.linesWith("moved aside"), 0);
        EXPECT_EQ(blocked.linesWith("left as it is"), 1);
        EXPECT_TRUE(movedAsideFiles(dir.path()).empty());
    }
    EXPECT_EQ(readBytes(dir / "saves.db"), before);
    std::filesystem::remove(dir / "saves.db-wal");
    Launch again(dir.path());
    EXPECT_EQ(again.encrypted.GetInt(keys::HighScore), 77);
}

TEST(SaveDatabase, StatementsBindValuesAndNeverSplice) {
    TempDir dir;
    engine::Log log;
    platform::SaveDatabase db(dir.path(), log);
    ASSERT_TRUE(db.execute("CREATE TABLE IF NOT EXISTS scores (name TEXT, score INTEGER)"));
    Statement insert = db.prepare("INSERT INTO scores (name, score) VALUES (?1, ?2)");
    // Spliced into the SQL text, this would end the string literal and run a second statement.
    // Bound as a value it is never parsed, so the same text must come back from the SELECT.
    const std::string hostile = "x'); DROP TABLE scores; --";
    ASSERT_TRUE(insert.bind(1, hostile));
    ASSERT_TRUE(insert.bind(2, std::int64_t{42}));
    ASSERT_TRUE(insert.run());

    Statement select = db.prepare("SELECT name, score FROM scores");
    ASSERT_EQ(select.step(), Statement::Step::Row);
    EXPECT_EQ(select.columnText(0), hostile);
    EXPECT_EQ(select.columnInt(1), 42);
    EXPECT_EQ(select.step(), Statement::Step::Done);

    EXPECT_FALSE(db.prepare("SELECT nothing FROM nowhere").valid());
    EXPECT_FALSE(db.execute("INSERT INTO nowhere VALUES (1)"));
    // One line for the failed prepare and one for the failed execute. The exact count also shows
    // that the statements before them logged nothing.
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(db.queryText("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(db.queryText("PRAGMA synchronous"), "2"); // FULL
}

// Damaged copies of a real save (file and WAL) must each open without a crash and either read
// consistently (every key absent or holding a value it once held) or be moved aside and fresh.
class DamagedSaves : public ::testing::Test {
protected:
    // Key number i is written as First + i and then as Second + i, so key 3 holds 1003 and later
    // 2003. A value therefore tells which key and which pass it came from.
    static constexpr int First = 1000;
    static constexpr int Second = 2000;

    // A folder holding the files of a launch that stopped without closing (WAL not merged).
    static void makeSave(const std::filesystem::path& into, bool checkpointed) {
        TempDir live;
        {
            Launch launch(live.path(), CheapCost);
            // The whole first pass comes before the second, so a journal cut short can leave some
            // keys at their second value and the others at their first, or absent.
            for (int pass : {First, Second}) {
                for (std::size_t i = 0; i < keys::All.size(); ++i) {
                    const auto& key = keys::All[i];
                    const int value = pass + static_cast<int>(i);
                    if (key.store == keys::Store::Plain) {
                        launch.plain.SetInt(key.name, value);
                    } else {
                        launch.encrypted.SetInt(key.name, value);
                    }
                }
            }
            // The copy has to be made while the launch is still open: closing it would merge the
            // WAL into saves.db and delete it. Returning here closes the launch only after both
            // files are copied.
            if (!checkpointed) {
                std::filesystem::copy_file(live / "saves.db", into / "saves.db");
                std::filesystem::copy_file(live / "saves.db-wal", into / "saves.db-wal");
                return;
            }
        }
        // The launch closed at the end of the block above, so saves.db alone now holds every value
        // and there is no WAL to copy.
        std::filesystem::copy_file(live / "saves.db", into / "saves.db");
    }

    // At most one of the two is true. Both are false for a file that read normally and for one
    // left alone as a newer version's.
    struct Outcome {
        bool moved = false;
        bool noted = false; // not moved, but a loss was logged (an empty file, a dropped journal)
    };

    // Opens the damaged folder and checks the outcome.
    static Outcome openAndCheck(const std::filesystem::path& folder, const std::string& variant) {
        // Read before the launch, which may itself write to the file.
        const auto before = readBytes(folder / "saves.db");
        Launch launch(folder, CheapCost);
        const bool moved = !launch.db.movedAsidePath().empty();
        // SQLite keeps user_version in bytes 60 to 63 of the database header, so a single flipped
        // bit can raise it: version 1 with bit 1 flipped reads as 3. Such a file stays closed, so
        // the checks below do not apply to it.
        if (!launch.db.isOpen() && launch.linesWith("made by a newer version") == 1) {
            // A schema version above ours reads as a newer game's file: kept for it, untouched.
            EXPECT_EQ(readBytes(folder / "saves.db"), before) << variant;
            EXPECT_FALSE(moved) << variant;
            return {};
        }
        const bool noted =
            launch.linesWith("was empty (0 bytes)") + launch.linesWith("journal") > 0;
        // This text must equal the name built in damageEach, the file name, a space and the
        // description; a change to either side would silently skip the check.
        if (variant == "saves.db truncated to 0") {
            EXPECT_TRUE(noted) << variant; // what the file held is gone: said so
        }
        EXPECT_TRUE(launch.db.isOpen()) << variant;
        EXPECT_EQ(launch.linesWith("moved aside"), moved ? 1 : 0) << variant;
        for (std::size_t i = 0; i < keys::All.size(); ++i) {
            const auto& key = keys::All[i];
            const bool plain = key.store == keys::Store::Plain;
            const bool has =
                plain ? launch.plain.HasKey(key.name) : launch.encrypted.HasKey(key.name);
            const int value =
                plain ? launch.plain.GetInt(key.name) : launch.encrypted.GetInt(key.name);
            if (moved) {
                EXPECT_FALSE(has) << variant << " " << key.name;
            } else if (has) {
                const int index = static_cast<int>(i);
                // For index 3 only 1003 and 2003 pass. 1004 would be the value of the next key, so
                // a mix-up between keys fails as well as a garbled number.
                EXPECT_TRUE(value == First + index || value == Second + index)
                    << variant << " " << key.name << " = " << value;
            } else {
                EXPECT_EQ(value, 0) << variant;
            }
        }
        // A file that stayed in place must also satisfy SQLite's own check, so damage that check
        // can see has to lead to moving the file aside.
        if (!moved) {
            EXPECT_EQ(launch.db.queryText("PRAGMA integrity_check"), "ok") << variant;
        }
        // Whatever happened, the game can go on saving.
        launch.plain.SetInt(keys::TutieDone, 1);
        launch.encrypted.SetInt(keys::CoinCountPP, 5);
        EXPECT_EQ(launch.plain.GetInt(keys::TutieDone), 1) << variant;
        EXPECT_EQ(launch.encrypted.GetInt(keys::CoinCountPP), 5) << variant;
        // A variant that was moved is not also counted as noted, which keeps the two tallies
        // apart.
        return {moved, noted && !moved};
    }

    // The moved and noted counts need not add up to variants: files that read normally and those
    // of a newer version are in neither.
    struct Tally {
        int variants = 0;
        int moved = 0;
        int noted = 0;
    };

    // Truncations at page edges and elsewhere, then byte flips spread over the whole file.
    static Tally damageEach(const std::filesystem::path& templateDir, const std::string& name) {
        // The file must not be empty: the size minus one would wrap around, and the remainder
        // taken for the random offsets would divide by zero.
        const std::vector<unsigned char> original = readBytes(templateDir / name);
        std::vector<std::pair<std::string, std::vector<unsigned char>>> variants;
        std::vector<std::size_t> lengths = {0,   1,   16,   31,   32,   99,   100, 101,
                                            511, 512, 4095, 4096, 4097, 4128, 8192};
        lengths.push_back(original.size() / 2);
        lengths.push_back(original.size() - 1);
        for (std::size_t length : lengths) {
            // Only lengths that really shorten the file are used: for a file of 8192 bytes the
            // entry 8192 is skipped, since it would test an undamaged copy.
            if (length < original.size()) {
                variants.emplace_back(
                    "truncated to " + std::to_string(length),
                    std::vector<unsigned char>(original.begin(), original.begin() + length));
            }
        }
        // The seed is fixed and the standard defines what mt19937 returns, so files of the same
        // size get the same offsets and bits on every run.
        std::mt19937 random(20261223);
        std::vector<std::size_t> offsets;
        for (std::size_t i = 0; i < 100 && i < original.size(); ++i) {
            offsets.push_back(i); // every byte of the headers
        }
        for (int i = 0; i < 150; ++i) {
            offsets.push_back(random() % original.size());
        }
        for (std::size_t offset : offsets) {
            std::vector<unsigned char> flipped = original;
            // XOR with a one-bit mask always changes the byte: a draw of 3 gives the mask 0x08 and
            // turns 0x10 into 0x18.
            flipped[offset] ^= static_cast<unsigned char>(1u << (random() % 8));
            variants.emplace_back("byte " + std::to_string(offset) + " flipped", flipped);
        }

        Tally tally;
        for (const auto& [what, bytes] : variants) {
            // Each variant gets its own folder, because openAndCheck writes to the save and may
            // move it. All template files are copied first, so a damaged WAL still lies beside its
            // intact main file.
            TempDir work;
            for (const auto& entry : std::filesystem::directory_iterator(templateDir)) {
                std::filesystem::copy_file(entry.path(), work / entry.path().filename().string());
            }
            writeBytes(work / name, bytes);
            ++tally.variants;
            const Outcome outcome = openAndCheck(work.path(), name + " " + what);
            tally.moved += outcome.moved ? 1 : 0;
            tally.noted += outcome.noted ? 1 : 0;
        }
        return tally;
    }
};

TEST_F(DamagedSaves, DamagedMainFilesNeverCrashAndReadConsistentlyOrStartFresh) {
    TempDir save;
    makeSave(save.path(), /*checkpointed=*/true);
    const Tally tally = damageEach(save.path(), "saves.db");
    // The flips alone make 100 + 150 = 250 for a file of at least 100 bytes, so passing also needs
    // at least one truncation.
    EXPECT_GT(tally.variants, 250);
    // Without this the test would still pass if damage were never detected and every variant
    // happened to read well.
    EXPECT_GT(tally.moved, 0);
    std::printf("%d damaged main files, %d moved aside, %d with a loss noted\n", tally.variants,
                tally.moved, tally.noted);
}

TEST_F(DamagedSaves, DamagedWalFilesNeverCrashAndReadConsistentlyOrStartFresh) {
    TempDir save;
    // Without the checkpoint the saved values are still in the journal, so damage to it reaches
    // real data.
    makeSave(save.path(), /*checkpointed=*/false);
    const Tally tally = damageEach(save.path(), "saves.db-wal");
    EXPECT_GT(tally.variants, 250);
    // SQLite drops the frames that do not check; the log says so for many of them.
    EXPECT_GT(tally.noted, 100);
    std::printf("%d damaged WAL files, %d moved aside, %d with a loss noted\n", tally.variants,
                tally.moved, tally.noted);
}

} // namespace
} // namespace zelk::testing
