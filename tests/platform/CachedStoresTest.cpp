// The stores' in-memory copy: a read through it gives what the game wrote last, and what the
// file did not keep is written again once saving works.

#include "platform/stores/CachedStores.h"

#include "StoreFixture.h"
#include "game/run/PreferenceKeys.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

struct CachedLaunch : Launch {
    explicit CachedLaunch(const std::filesystem::path& folder)
        : Launch(folder, CheapCost), plainCopy(plain, db), encryptedCopy(encrypted, db) {
        encryptedCopy.Initialise(TestPassword, TestSalt);
    }
    platform::CachedPlainStore plainCopy;
    platform::CachedEncryptedStore encryptedCopy;
};

// What the file holds, read by stores without a copy, and what reads through the copy give.
void expectHolds(Launch& launch, std::optional<std::int32_t> fileFps30,
                 std::optional<std::int32_t> fileCoins, CachedLaunch& cached, std::int32_t fps30,
                 std::int32_t coins) {
    EXPECT_EQ(launch.plain.read(keys::FPS30), fileFps30);
    EXPECT_EQ(launch.encrypted.read(keys::CoinCountPP), fileCoins);
    EXPECT_TRUE(cached.plainCopy.HasKey(keys::FPS30));
    EXPECT_EQ(cached.plainCopy.GetInt(keys::FPS30), fps30);
    EXPECT_TRUE(cached.encryptedCopy.HasKey(keys::CoinCountPP));
    EXPECT_EQ(cached.encryptedCopy.GetInt(keys::CoinCountPP), coins);
}

// Reads through the copy give what the game wrote, kept or not: it goes on with it. What the
// file did not keep is written again at the first write that works.
TEST(CachedStores, ReadsGiveWhatTheGameWroteAndTheFileGetsItOnceSavingWorks) {
    TempDir dir;
    CachedLaunch launch(dir.path());
    EXPECT_FALSE(launch.plainCopy.HasKey(keys::FPS30)) << "absent, and copied as absent";
    launch.plainCopy.SetInt(keys::FPS30, 1);
    launch.encryptedCopy.SetInt(keys::CoinCountPP, 50);
    expectHolds(launch, 1, 50, launch, 1, 50);

    // Writes the connection refuses are not kept, but held.
    ASSERT_TRUE(launch.db.execute("PRAGMA query_only = ON"));
    launch.plainCopy.SetInt(keys::FPS30, 0);
    launch.encryptedCopy.SetInt(keys::CoinCountPP, 60);
    ASSERT_TRUE(launch.db.execute("PRAGMA query_only = OFF"));
    expectHolds(launch, 1, 50, launch, 0, 60);
    EXPECT_EQ(launch.db.savingProblem(), "the save folder cannot be written");
    launch.plainCopy.SetInt(keys::TutieDone, 1); // works: the held values follow it
    expectHolds(launch, 0, 60, launch, 0, 60);
    EXPECT_EQ(launch.db.savingProblem(), "");

    // A transaction whose later write fails loses the earlier ones too: all of them are held.
    ASSERT_TRUE(launch.db.beginTransaction());
    launch.plainCopy.SetInt(keys::FPS30, 7);
    launch.encryptedCopy.SetInt(keys::CoinCountPP, 70);
    ASSERT_TRUE(launch.db.execute("PRAGMA query_only = ON"));
    launch.plainCopy.SetInt(keys::TutieDone, 2);
    ASSERT_TRUE(launch.db.execute("PRAGMA query_only = OFF"));
    EXPECT_FALSE(launch.db.commitTransaction());
    expectHolds(launch, 0, 60, launch, 7, 70);
    EXPECT_EQ(launch.plainCopy.GetInt(keys::TutieDone), 2);

    // A committed transaction keeps its own writes; the next write outside one, the rest.
    ASSERT_TRUE(launch.db.beginTransaction());
    launch.plainCopy.SetInt(keys::FPS30, 8);
    launch.encryptedCopy.SetInt(keys::CoinCountPP, 80);
    ASSERT_TRUE(launch.db.commitTransaction());
    expectHolds(launch, 8, 80, launch, 8, 80);
    EXPECT_EQ(launch.plain.read(keys::TutieDone), 1);
    launch.plainCopy.SetInt(keys::SoundOffSettings, 1);

    Launch next(dir.path(), CheapCost);
    EXPECT_EQ(next.plain.read(keys::FPS30), 8);
    EXPECT_EQ(next.plain.read(keys::TutieDone), 2);
    EXPECT_EQ(next.encrypted.read(keys::CoinCountPP), 80);
}

TEST(CachedStores, TheEncryptedCopyFollowsTheKeys) {
    TempDir dir;
    Launch launch(dir.path(), CheapCost, false);
    platform::CachedEncryptedStore copy(launch.encrypted, launch.db);
    copy.SetInt(keys::CoinCountPP, 5); // before Initialise: dropped
    EXPECT_FALSE(copy.HasKey(keys::CoinCountPP));
    copy.Initialise(TestPassword, TestSalt);
    EXPECT_FALSE(copy.HasKey(keys::CoinCountPP));
    copy.SetInt(keys::CoinCountPP, 6);
    copy.Initialise(TestPassword, TestSalt); // the same keys: the copy stays
    EXPECT_EQ(copy.GetInt(keys::CoinCountPP), 6);
    copy.Initialise("Otherwordx", "othersalt123"); // other keys find other records
    EXPECT_FALSE(copy.HasKey(keys::CoinCountPP));
    copy.Initialise(TestPassword, TestSalt);
    EXPECT_EQ(copy.GetInt(keys::CoinCountPP), 6);
}

} // namespace
} // namespace zelk::testing
