#include "platform/DataFolder.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

using platform::DataFolderError;

TEST(DataFolder, FollowsXdgDataHomeThenHome) {
    EXPECT_EQ(platform::defaultDataFolder("/xdg", "/home/u"), "/xdg/zelk-drift");
    EXPECT_EQ(platform::defaultDataFolder(nullptr, "/home/u"), "/home/u/.local/share/zelk-drift");
    EXPECT_EQ(platform::defaultDataFolder("", "/home/u"), "/home/u/.local/share/zelk-drift");
    // A relative XDG_DATA_HOME is not used.
    EXPECT_EQ(platform::defaultDataFolder("rel", "/home/u"), "/home/u/.local/share/zelk-drift");
    EXPECT_THROW(platform::defaultDataFolder(nullptr, nullptr), DataFolderError);
}

TEST(DataFolder, AnExplicitFolderIsMadeWhenMissing) {
    TempDir dir;
    const auto folder = platform::prepareDataFolder(dir / "a/b");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST(DataFolder, AFolderThatCannotBeMadeIsAClearError) {
    TempDir dir;
    writeText(dir / "file", "x");
    try {
        platform::prepareDataFolder(dir / "file/sub");
        FAIL() << "no error";
    } catch (const DataFolderError& error) {
        EXPECT_NE(std::string(error.what()).find((dir / "file/sub").string()), std::string::npos);
    }
}

} // namespace
} // namespace zelk::testing
