/*
 * Checks where the game's data folder is placed, how it is created and that one holder at a time
 * can lock it. The tests that touch the disk each work in their own TempDir. The lock test also
 * forks a child that takes the lock, reports over a pipe and is killed, so that release without
 * any cleanup is covered.
 */
#include "platform/DataFolder.h"

#include "platform/DataFolderLock.h"
#include "support/TempDir.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelk::testing {
namespace {

using platform::DataFolderError;

TEST(DataFolder, FollowsXdgDataHomeThenHome) {
    EXPECT_EQ(platform::defaultDataFolder("/xdg", "/home/u"), "/xdg/zelk-drift");
    EXPECT_EQ(platform::defaultDataFolder(nullptr, "/home/u"), "/home/u/.local/share/zelk-drift");
    // An empty first argument counts as unset, so the home folder decides.
    EXPECT_EQ(platform::defaultDataFolder("", "/home/u"), "/home/u/.local/share/zelk-drift");
    // A relative XDG_DATA_HOME is not used.
    EXPECT_EQ(platform::defaultDataFolder("rel", "/home/u"), "/home/u/.local/share/zelk-drift");
    EXPECT_THROW(platform::defaultDataFolder(nullptr, nullptr), DataFolderError);
}

TEST(DataFolder, AnExplicitFolderIsMadeWhenMissingForTheUserAlone) {
    TempDir dir;
    const auto folder = platform::prepareDataFolder(dir / "a/b");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    using std::filesystem::perms;
    // Both levels are checked, since "a" is made on the way to "a/b"; each must come out as
    // exactly 0700.
    for (const auto& made : {dir / "a", dir / "a/b"}) {
        EXPECT_EQ(std::filesystem::status(made).permissions() & perms::all, perms::owner_all)
            << made;
    }
}

TEST(DataFolder, AFolderThatCannotBeMadeIsAClearError) {
    TempDir dir;
    // A regular file as the parent makes creation fail even for root, whom permission bits would
    // not stop.
    writeText(dir / "file", "x");
    try {
        platform::prepareDataFolder(dir / "file/sub");
        FAIL() << "no error";
    } catch (const DataFolderError& error) {
        EXPECT_NE(std::string(error.what()).find((dir / "file/sub").string()), std::string::npos);
    }
}

// Two copies of the game on one folder once overwrote each other's coins and best score.
TEST(DataFolder, OneLaunchHoldsTheFolderUntilItEndsHoweverItEnds) {
    TempDir dir;
    {
        const platform::DataFolderLock first(dir.path());
        EXPECT_TRUE(first.problem().empty()) << first.problem();
        // Refused within one process too, which a POSIX fcntl lock alone would not do.
        EXPECT_THROW(platform::DataFolderLock second(dir.path()), platform::SavesInUseError);
    }
    // A holder killed outright leaves the folder free: the kernel drops the lock.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const platform::DataFolderLock held(dir.path());
        const char byte = 1;
        // Sent only once the lock is held, so the parent cannot try too early.
        if (write(ready[1], &byte, 1) != 1) {
            _exit(1);
        }
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_THROW(platform::DataFolderLock whileHeld(dir.path()), platform::SavesInUseError);
    kill(child, SIGKILL);
    // kill only sends the signal; without this wait the child might still hold the lock below.
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    const platform::DataFolderLock afterwards(dir.path());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())); // no lock file left behind
}

} // namespace
} // namespace zelk::testing
