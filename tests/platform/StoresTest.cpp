// The two preference stores over the save database: persistence, separate name spaces, and
// encrypted records that do not open when tampered with.

#include "StoreFixture.h"
#include "game/run/PreferenceKeys.h"
#include "platform/stores/PreferenceSchema.h"
#include "support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace zelk::testing {
namespace {

using platform::Statement;

// One row of encrypted_preferences as it lies in the table. `nameHash` says which row to write
// back to, and `record` holds the sealed bytes that the tests damage, swap or compare.
struct RawRecord {
    std::vector<unsigned char> nameHash;
    std::vector<unsigned char> record;
};

// Reads the table directly instead of through the encrypted store, so the stored bytes can be seen
// whether or not they open. The query has no ORDER BY: with more than one row, a caller must not
// assume which key `rows[0]` belongs to.
std::vector<RawRecord> rawRecords(platform::SaveDatabase& db) {
    std::vector<RawRecord> rows;
    Statement select = db.prepare("SELECT name_hash, record FROM encrypted_preferences");
    while (select.step() == Statement::Step::Row) {
        const auto hash = select.columnBlob(0);
        const auto record = select.columnBlob(1);
        // The bytes go into vectors of their own, so a row stays usable after the statement has
        // stepped on and gone.
        rows.push_back({{hash.begin(), hash.end()}, {record.begin(), record.end()}});
    }
    return rows;
}

// Overwrites the record of an existing row and leaves its name hash alone. It is an UPDATE, so a
// hash that matches no row changes nothing; take `nameHash` from rawRecords. The ASSERTs need a
// void function, and a failing one leaves only this helper: the calling test goes on.
void putRecord(platform::SaveDatabase& db, const std::vector<unsigned char>& nameHash,
               const std::vector<unsigned char>& record) {
    Statement update =
        db.prepare("UPDATE encrypted_preferences SET record = ?1 WHERE name_hash = ?2");
    ASSERT_TRUE(update.bindBlob(1, record));
    ASSERT_TRUE(update.bindBlob(2, nameHash));
    ASSERT_TRUE(update.run());
}

TEST(Stores, ValuesSurviveClosingAndReopening) {
    TempDir dir;
    {
        // The inner scope matters: `first` must be destroyed, and its database closed, before
        // `second` opens the same folder.
        Launch first(dir.path());
        first.plain.SetInt(keys::TutieDone, 1);
        first.plain.SetInt(keys::RewardingCoin, -7);
        first.encrypted.SetInt(keys::CoinCountPP, 1234);
        first.encrypted.SetInt(keys::HighScore, 2147483647);
        first.encrypted.SetInt(keys::HighScore, 88); // replaces
    }
    Launch second(dir.path());
    EXPECT_TRUE(second.plain.HasKey(keys::TutieDone));
    EXPECT_EQ(second.plain.GetInt(keys::TutieDone), 1);
    EXPECT_EQ(second.plain.GetInt(keys::RewardingCoin), -7);
    EXPECT_EQ(second.encrypted.GetInt(keys::CoinCountPP), 1234);
    EXPECT_EQ(second.encrypted.GetInt(keys::HighScore), 88);
    // A key that was never written is absent and reads as 0. The empty log at the end shows that
    // asking for one is not worth a warning.
    EXPECT_FALSE(second.plain.HasKey(keys::FPS30));
    EXPECT_EQ(second.plain.GetInt(keys::FPS30), 0);
    EXPECT_FALSE(second.encrypted.HasKey("NeverWritten"));
    EXPECT_TRUE(second.log.lines().empty());
}

TEST(Stores, ValuesWrittenByAChildProcessAreReadByTheParent) {
    TempDir dir;
    // The fork comes before any Launch exists, because an open SQLite connection must not be
    // carried over into a child process. Each process opens its own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit status: 0 when nothing was logged, 1 otherwise. Leaving
    // by `_exit` runs no destructors, so neither the database nor the TempDir is torn down here,
    // and the child never returns into the test runner.
    if (child == 0) {
        Launch launch(dir.path());
        launch.plain.SetInt(keys::SoundOffSettings, 1);
        launch.encrypted.SetInt(keys::CoinCountPP, 4321);
        // No clean shutdown: the writes must already be on disk.
        _exit(launch.log.lines().empty() ? 0 : 1);
    }
    int status = 0;
    // Blocks until the child has ended, so the parent opens the folder only after the writes were
    // made and their process is gone.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS means something only after a normal exit, so a child killed by a signal has to
    // be ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    Launch parent(dir.path());
    EXPECT_EQ(parent.plain.GetInt(keys::SoundOffSettings), 1);
    EXPECT_EQ(parent.encrypted.GetInt(keys::CoinCountPP), 4321);
}

TEST(Stores, ThePlainAndEncryptedStoresAreSeparateNameSpaces) {
    TempDir dir;
    Launch launch(dir.path());
    // The same key name is used on both sides: 500 in the plain store must not show up as an
    // encrypted CoinCountPP, and the encrypted HighScore must not show up as a plain one.
    launch.plain.SetInt(keys::CoinCountPP, 500);
    EXPECT_FALSE(launch.encrypted.HasKey(keys::CoinCountPP));
    EXPECT_EQ(launch.encrypted.GetInt(keys::CoinCountPP), 0);
    launch.encrypted.SetInt(keys::HighScore, 9);
    EXPECT_FALSE(launch.plain.HasKey(keys::HighScore));
    EXPECT_EQ(launch.plain.GetInt(keys::CoinCountPP), 500);
}

TEST(Stores, InitialisingAgainWithTheSameTextsIsFreeAndKeepsValues) {
    TempDir dir;
    Launch launch(dir.path());
    launch.encrypted.SetInt(keys::CoinCountPP, 77);
    for (int scene = 0; scene < 3; ++scene) {
        launch.encrypted.Initialise(TestPassword, TestSalt);
    }
    // The one derivation is that of the Launch constructor; the three repeats with equal texts
    // added none.
    EXPECT_EQ(launch.encrypted.derivations(), 1);
    EXPECT_EQ(launch.encrypted.GetInt(keys::CoinCountPP), 77);

    // Other texts derive other keys: the records written before do not open under them.
    launch.encrypted.Initialise("Otherwordx", TestSalt);
    EXPECT_EQ(launch.encrypted.derivations(), 2);
    EXPECT_FALSE(launch.encrypted.HasKey(keys::CoinCountPP));
    // Going back to the first texts finds 77 again: the failed lookup under the other keys neither
    // removed nor changed the record.
    launch.encrypted.Initialise(TestPassword, TestSalt);
    EXPECT_EQ(launch.encrypted.GetInt(keys::CoinCountPP), 77);
}

TEST(Stores, TheEncryptedStoreBeforeInitialiseFindsNothingAndDropsWrites) {
    TempDir dir;
    // Passing false holds back the Initialise that the fixture would otherwise call in its
    // constructor.
    Launch launch(dir.path(), CheapCost, /*initialise=*/false);
    EXPECT_FALSE(launch.encrypted.HasKey(keys::CoinCountPP));
    EXPECT_EQ(launch.encrypted.GetInt(keys::CoinCountPP), 0);
    launch.encrypted.SetInt(keys::CoinCountPP, 5);
    EXPECT_EQ(launch.linesWith("before Initialise; dropped"), 1);
    launch.encrypted.Initialise(TestPassword, TestSalt);
    // Still absent once the keys exist, so the early write was dropped and not queued for later.
    EXPECT_FALSE(launch.encrypted.HasKey(keys::CoinCountPP));
}

TEST(Stores, EveryByteOfARecordFlippedReadsAsAbsentWithOneWarning) {
    TempDir dir;
    Launch launch(dir.path());
    launch.encrypted.SetInt(keys::CoinCountPP, 3000);
    const std::vector<RawRecord> rows = rawRecords(launch.db);
    // Only one key was written, so the single row must be CoinCountPP's and `rows[0]` is
    // unambiguous.
    ASSERT_EQ(rows.size(), 1u);
    const RawRecord original = rows[0];
    ASSERT_EQ(original.record.size(), platform::SealedRecordBytes);

    for (std::size_t i = 0; i < original.record.size(); ++i) {
        // The lowest and the highest bit of each byte, one at a time. `tampered` starts from the
        // original in every round, so exactly one bit differs from a good record.
        for (unsigned char mask : {0x01, 0x80}) {
            std::vector<unsigned char> tampered = original.record;
            tampered[i] ^= mask;
            putRecord(launch.db, original.nameHash, tampered);
            EXPECT_FALSE(launch.encrypted.HasKey(keys::CoinCountPP)) << "byte " << i;
            EXPECT_EQ(launch.encrypted.GetInt(keys::CoinCountPP), 0) << "byte " << i;
        }
    }
    // Empty, a single byte, one byte short and one byte long. `resize` cuts the tail or pads with
    // a zero, so the longest case still begins with the whole valid record, and that must not be
    // enough to open it.
    for (std::size_t length :
         {std::size_t{0}, std::size_t{1}, original.record.size() - 1, original.record.size() + 1}) {
        std::vector<unsigned char> wrongLength = original.record;
        wrongLength.resize(length, 0);
        putRecord(launch.db, original.nameHash, wrongLength);
        EXPECT_FALSE(launch.encrypted.HasKey(keys::CoinCountPP)) << "length " << length;
    }
    // One warning for the key in this launch, naming the store and the key but not the value.
    EXPECT_EQ(launch.linesWith("encrypted store"), 1);
    EXPECT_EQ(launch.linesWith("CoinCountPP"), 1);
    EXPECT_EQ(launch.linesWith("3000"), 0);

    // With the original bytes back the value opens again in the same launch, so the many refusals
    // before it left no lasting mark on the key.
    putRecord(launch.db, original.nameHash, original.record);
    EXPECT_EQ(launch.encrypted.GetInt(keys::CoinCountPP), 3000);
}

// A record that no longer opens is said on standard error and its bytes are kept, so the
// next game over's write of the key does not silently replace the only copy.
TEST(Stores, ADamagedRecordIsReportedAndItsBytesAreKeptAside) {
    TempDir dir;
    // Declared outside both launches because each database is handed a pointer to it; it has to
    // outlive them.
    std::ostringstream err;
    std::vector<unsigned char> damaged;
    {
        Launch launch(dir.path());
        launch.db.reportTo(&err);
        launch.encrypted.SetInt(keys::HighScore, 77);
        // `at(0)` throws if the write left no row, where an index would read past the end.
        const RawRecord original = rawRecords(launch.db).at(0);
        damaged = original.record;
        damaged[10] ^= 0x04; // one flipped bit
        putRecord(launch.db, original.nameHash, damaged);
    }
    // The damage was done behind the first launch's back and is first met here: HasKey finds the
    // record unreadable, then SetInt writes over the key. The old bytes must survive that write.
    Launch next(dir.path());
    next.db.reportTo(&err);
    EXPECT_FALSE(next.encrypted.HasKey(keys::HighScore));
    next.encrypted.SetInt(keys::HighScore, 12); // what the next game over does
    EXPECT_NE(err.str().find("the record of 'HighScore' does not open"), std::string::npos)
        << err.str();
    // 77 was the value sealed in the damaged record; the report may name the key but not the
    // value.
    EXPECT_EQ(err.str().find("77"), std::string::npos);
    Statement kept = next.db.prepare("SELECT record FROM set_aside_records");
    ASSERT_EQ(kept.step(), Statement::Step::Row);
    const auto bytes = kept.columnBlob(0);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.end()), damaged);
    // Done straight after the first row proves that exactly one record was set aside, though the
    // key was both looked up and written.
    EXPECT_EQ(kept.step(), Statement::Step::Done);
}

TEST(Stores, RecordsSwappedOrCopiedBetweenKeysReadAsAbsent) {
    TempDir dir;
    {
        Launch launch(dir.path());
        launch.encrypted.SetInt(keys::CoinCountPP, 10);
        launch.encrypted.SetInt(keys::HighScore, 20);
        const std::vector<RawRecord> rows = rawRecords(launch.db);
        ASSERT_EQ(rows.size(), 2u);
        // Both rows were copied out before either is changed, so the swap needs no temporary. Each
        // record is intact in itself; only the key it is stored under is wrong.
        putRecord(launch.db, rows[0].nameHash, rows[1].record);
        putRecord(launch.db, rows[1].nameHash, rows[0].record);
        EXPECT_FALSE(launch.encrypted.HasKey(keys::CoinCountPP));
        EXPECT_FALSE(launch.encrypted.HasKey(keys::HighScore));
        EXPECT_EQ(launch.linesWith("does not open"), 2);
    }
    {
        Launch launch(dir.path());
        // This is the same folder as above, so these writes replace the two swapped records with
        // good ones.
        launch.encrypted.SetInt(keys::CoinCountPP, 10);
        launch.encrypted.SetInt(keys::HighScore, 20);
        const std::vector<RawRecord> rows = rawRecords(launch.db);
        putRecord(launch.db, rows[1].nameHash, rows[0].record); // row 0's record under both
        const bool coinOpens = launch.encrypted.HasKey(keys::CoinCountPP);
        const bool scoreOpens = launch.encrypted.HasKey(keys::HighScore);
        // The row order is not known, so the test cannot say which key owns row 0, only that
        // exactly one of them opens. If row 0 is CoinCountPP's, that key reads 10 and HighScore,
        // now holding a copy of it, is absent; otherwise HighScore reads 20.
        EXPECT_NE(coinOpens, scoreOpens);
        if (coinOpens) {
            EXPECT_EQ(launch.encrypted.GetInt(keys::CoinCountPP), 10);
        } else {
            EXPECT_EQ(launch.encrypted.GetInt(keys::HighScore), 20);
        }
    }
}

TEST(Stores, ARecordCopiedFromAnotherPasswordsStoreReadsAsAbsent) {
    TempDir mine;
    TempDir theirs;
    std::vector<RawRecord> foreign;
    {
        // Passing false keeps the fixture's own texts out, so this store only ever has the other
        // password and salt.
        Launch other(theirs.path(), CheapCost, false);
        other.encrypted.Initialise("Otherwordx", "othersalt123");
        other.encrypted.SetInt(keys::CoinCountPP, 999999);
        foreign = rawRecords(other.db);
    }
    Launch launch(mine.path());
    launch.encrypted.SetInt(keys::CoinCountPP, 1);
    const std::vector<RawRecord> rows = rawRecords(launch.db);
    ASSERT_EQ(rows.size(), 1u);
    // The foreign record goes under this store's own name hash, so the row is found and the
    // refusal comes from the record itself.
    putRecord(launch.db, rows[0].nameHash, foreign[0].record);
    EXPECT_FALSE(launch.encrypted.HasKey(keys::CoinCountPP));
    EXPECT_EQ(launch.linesWith("does not open"), 1);
}

// Every byte of every file in the folder, while the database is open and after it is closed.
void expectNoPlainSecrets(const std::filesystem::path& folder) {
    // The byte strings are given with their length, in both orders: 918273645 is 0x36bbbe6d, so
    // its little-endian form is 6d be bb 36.
    const std::vector<std::string> secrets = {
        "CoinCountPP", "HighScore", "918273645", "56473829",
        // The two values as 4-byte little- and big-endian integers.
        std::string("\x6d\xbe\xbb\x36", 4), std::string("\x36\xbb\xbe\x6d", 4),
        std::string("\xe5\xb8\x5d\x03", 4), std::string("\x03\x5d\xb8\xe5", 4)};
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++files;
        const std::vector<unsigned char> bytes = readBytes(entry.path());
        // A std::string carries its length, so the search runs on past zero bytes in a binary
        // file.
        const std::string text(bytes.begin(), bytes.end());
        for (const std::string& secret : secrets) {
            EXPECT_EQ(text.find(secret), std::string::npos)
                << entry.path().filename() << " holds a secret of " << secret.size() << " bytes";
        }
    }
    // Without this an empty folder would pass, having checked nothing.
    EXPECT_GT(files, 0);
}

TEST(Stores, NoFileOfTheDataFolderHoldsEncryptedNamesOrValuesInPlainText) {
    // Ties the decimal values written below to the byte patterns searched for; changing a number
    // here without the strings stops the build.
    static_assert(918273645 == 0x36bbbe6d && 56473829 == 0x035db8e5);
    TempDir dir;
    {
        Launch launch(dir.path());
        launch.plain.SetInt(keys::TutieDone, 1);
        // Repeated writes give older versions of the records a chance to linger in the files. The
        // values run 918273645, 918273644, 918273643, and the writes after the loop put back the
        // ones that are searched for.
        for (int i = 0; i < 3; ++i) {
            launch.encrypted.SetInt(keys::CoinCountPP, 918273645 - i);
            launch.encrypted.SetInt(keys::HighScore, 56473829 - i);
        }
        launch.encrypted.SetInt(keys::CoinCountPP, 918273645);
        launch.encrypted.SetInt(keys::HighScore, 56473829);
        // The write-ahead journal exists while the database is open, so the first scan covers it
        // too.
        ASSERT_TRUE(std::filesystem::exists(dir / "saves.db-wal"));
        expectNoPlainSecrets(dir.path());
    }
    expectNoPlainSecrets(dir.path());
    Launch again(dir.path());
    EXPECT_EQ(again.encrypted.GetInt(keys::CoinCountPP), 918273645);
}

TEST(Stores, AFailedWriteIsLoggedAndTheKeptValueIsWhatANewLaunchReads) {
    TempDir dir;
    {
        Launch launch(dir.path());
        launch.plain.SetInt(keys::FPS30, 1);
        launch.encrypted.SetInt(keys::CoinCountPP, 50);
        // Provoke a real SQLite write failure: the connection refuses every write.
        ASSERT_TRUE(launch.db.execute("PRAGMA query_only = ON"));
        launch.plain.SetInt(keys::FPS30, 0);
        launch.plain.SetInt(keys::TutieDone, 1);
        launch.encrypted.SetInt(keys::CoinCountPP, 60);
        // One line for each refused write: an existing plain key, a new plain key and an encrypted
        // key.
        EXPECT_EQ(launch.linesWith("could not save"), 3);
        // The same launch reads the kept 1, not the refused 0, so what the game sees agrees with
        // what a new launch will read.
        EXPECT_EQ(launch.plain.GetInt(keys::FPS30), 1);
        EXPECT_FALSE(launch.plain.HasKey(keys::TutieDone));
        EXPECT_EQ(launch.encrypted.GetInt(keys::CoinCountPP), 50);

        // The game goes on: once writes work again they are kept.
        ASSERT_TRUE(launch.db.execute("PRAGMA query_only = OFF"));
        launch.encrypted.SetInt(keys::CoinCountPP, 70);
    }
    Launch next(dir.path());
    EXPECT_EQ(next.plain.GetInt(keys::FPS30), 1);
    EXPECT_EQ(next.encrypted.GetInt(keys::CoinCountPP), 70);
}

// A purchase or a game over is one transaction: a write that fails within it leaves nothing
// of it, not its earlier writes and not the later ones.
TEST(Stores, ATransactionThatLosesAWriteKeepsNoneOfItsWrites) {
    TempDir dir;
    {
        Launch launch(dir.path());
        launch.encrypted.SetInt(keys::CoinCountPP, 500);
        ASSERT_TRUE(launch.db.beginTransaction());
        ASSERT_TRUE(launch.db.beginTransaction()); // nested: only the outer one commits
        launch.encrypted.SetInt(keys::CoinCountPP, 200);
        // The inner commit reports success but makes nothing permanent; the 200 still hangs on the
        // outer one.
        EXPECT_TRUE(launch.db.commitTransaction());
        // A real failed write: the value's NOT NULL constraint.
        platform::Statement broken = launch.db.prepare(platform::schema::UpsertPlain);
        // Only the key is bound. SQLite treats an unbound parameter as NULL, which is what breaks
        // the constraint.
        ASSERT_TRUE(broken.bind(1, keys::BasicZelk2));
        EXPECT_FALSE(broken.run());
        launch.plain.SetInt(keys::BasicZelk3, 1); // refused: the transaction lost a write
        // The outer commit reports the loss and undoes the whole group, so CoinCountPP falls back
        // from 200 to the 500 written before it began. The transaction is over all the same, or
        // the FPS30 write below would not be kept.
        EXPECT_FALSE(launch.db.commitTransaction());
        EXPECT_FALSE(launch.db.inTransaction());
        // From here each write is kept on its own again.
        launch.plain.SetInt(keys::FPS30, 1);
    }
    Launch next(dir.path());
    EXPECT_EQ(next.encrypted.GetInt(keys::CoinCountPP), 500);
    EXPECT_FALSE(next.plain.HasKey(keys::BasicZelk3));
    EXPECT_EQ(next.plain.GetInt(keys::FPS30), 1);
}

// Each commit adds to the journal; a nearly full disk must still take a long session's saves.
TEST(Stores, TheJournalStaysSmallThroughThousandsOfWrites) {
    TempDir dir;
    Launch launch(dir.path(), CheapCost);
    std::uintmax_t largest = 0;
    for (std::int32_t i = 0; i < 1000; ++i) {
        launch.encrypted.SetInt(keys::CoinCountPP, i);
        // Alternates between 0 and 1, so each write changes the stored value. With the encrypted
        // write that makes 2000 separate commits.
        launch.plain.SetInt(keys::FPS30, i % 2);
        // The journal is measured ten times, at i = 0, 100 and so on up to 900, while the database
        // is still open.
        if (i % 100 == 0) {
            largest = std::max(largest, std::filesystem::file_size(dir / "saves.db-wal"));
        }
    }
    EXPECT_LT(largest, 256u * 1024) << "bytes of journal";
    EXPECT_EQ(launch.encrypted.GetInt(keys::CoinCountPP), 999);
}

TEST(Stores, AValueOfTheWrongTypeReadsAsAbsentWithOneWarning) {
    TempDir dir;
    Launch launch(dir.path());
    launch.plain.SetInt(keys::FPS30, 1);
    launch.plain.SetInt(keys::TutieDone, 1);
    // Plain SQL goes round SetInt, which takes only integers, to plant a value of the wrong type.
    ASSERT_TRUE(launch.db.execute("UPDATE plain_preferences SET value = 'x' WHERE key = 'FPS30'"));
    // 4294967296 is 2^32, whose low 32 bits are all zero. Cutting it down would also read as 0, so
    // it is the warning count below that tells a refusal from a truncation.
    ASSERT_TRUE(launch.db.execute(
        "UPDATE plain_preferences SET value = 4294967296 WHERE key = 'TutieDone'"));
    EXPECT_FALSE(launch.plain.HasKey(keys::FPS30));
    EXPECT_EQ(launch.plain.GetInt(keys::FPS30), 0);
    EXPECT_EQ(launch.plain.GetInt(keys::TutieDone), 0);
    // FPS30 is read twice but warned about once; TutieDone adds the second line.
    EXPECT_EQ(launch.linesWith("not a 32-bit integer"), 2);
}

} // namespace
} // namespace zelk::testing
