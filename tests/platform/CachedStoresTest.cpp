// The stores' in-memory copy: whatever happens to a write, a read through the copy gives what
// the file holds, which is what a new launch reads.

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

// What the file holds, read by stores without a copy.
void expectFileHolds(Launch& launch, std::optional<std::int32_t> fps30,
                     std::optional<std::int32_t> coins, CachedLaunch& cached) {
    EXPECT_EQ(launch.plain.read(keys::FPS30), fps30);
    EXPECT_EQ(launch.encrypted.read(keys::CoinCountPP), coins);
    EXPECT_EQ(cached.plainCopy.HasKey(keys::FPS30), fps30.has_value());
    EXPECT_EQ(cached.plainCopy.GetInt(keys::FPS30), fps30.value_or(0));
    EXPECT_EQ(cached.encryptedCopy.HasKey(keys::CoinCountPP), coins.has_value());
    EXPECT_EQ(cached.encryptedCopy.GetInt(keys::CoinCountPP), coins.value_or(0));
}

TEST(CachedStores, ReadsGiveWhatTheFileHoldsAfterKeptFailedAndRolledBackWrites) {
    TempDir dir;
    CachedLaunch launch(dir.path());
    EXPECT_FALSE(launch.plainCopy.HasKey(keys::FPS30)) << "absent, and copied as absent";
    launch.plainCopy.SetInt(keys::FPS30, 1);
    launch.encryptedCopy.SetInt(keys::CoinCountPP, 50);
    expectFileHolds(launch, 1, 50, launch);

    // Writes the connection refuses are not kept, nor copied.
    ASSERT_TRUE(launch.db.execute("PRAGMA query_only = ON"));
    launch.plainCopy.SetInt(keys::FPS30, 0);
    launch.encryptedCopy.SetInt(keys::CoinCountPP, 60);
    ASSERT_TRUE(launch.db.execute("PRAGMA query_only = OFF"));
    expectFileHolds(launch, 1, 50, launch);

    // A transaction whose later write fails loses the earlier ones too: the copy must not keep
    // the value of the write that returned as kept.
    ASSERT_TRUE(launch.db.beginTransaction());
    launch.plainCopy.SetInt(keys::FPS30, 7);
    launch.encryptedCopy.SetInt(keys::CoinCountPP, 70);
    EXPECT_EQ(launch.plainCopy.GetInt(keys::FPS30), 7);
    ASSERT_TRUE(launch.db.execute("PRAGMA query_only = ON"));
    launch.plainCopy.SetInt(keys::TutieDone, 1);
    ASSERT_TRUE(launch.db.execute("PRAGMA query_only = OFF"));
    launch.db.commitTransaction();
    expectFileHolds(launch, 1, 50, launch);

    // A committed transaction keeps them.
    ASSERT_TRUE(launch.db.beginTransaction());
    launch.plainCopy.SetInt(keys::FPS30, 8);
    launch.encryptedCopy.SetInt(keys::CoinCountPP, 80);
    ASSERT_TRUE(launch.db.commitTransaction());
    expectFileHolds(launch, 8, 80, launch);

    Launch next(dir.path(), CheapCost);
    EXPECT_EQ(next.plain.read(keys::FPS30), 8);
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
