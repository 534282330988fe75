/*
 * Checks that a TOML settings file becomes a Settings object, that the file is looked for in a
 * fixed order, and that bad input ends in a SettingsError whose text tells the user where to look.
 * One good text is the base: replaced() swaps a single piece of it, the result usually goes to a
 * file in a TempDir, and SettingsLoader::load reads it back. The expected line numbers are tied to
 * the layout of that base text, so a line added or removed there moves them.
 */
#include "sim/SettingsLoader.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zelk::testing {
namespace {

const std::string GoodFile = R"([ads]
game_id = "1234567"

[app]
package_id = "com.example.game"
store_web_host = "store.example.com"

[store]
password = "Abcdefghij"
salt = "abc123DEF456"

[game_services]
leaderboard_high_score = "AAAAAAAAAAAAAAAAA1"
achievement_high_score_50 = "AAAAAAAAAAAAAAAAA2"
achievement_high_score_100 = "AAAAAAAAAAAAAAAAA3"
achievement_collect_50_coins = "AAAAAAAAAAAAAAAAA4"
achievement_collect_100_coins = "AAAAAAAAAAAAAAAAA5"

[assets]
font = "fonts/Some.ttf"
)";

// Replaces the first occurrence only. Text that is not found throws, so a case that no longer
// matches the good file fails loudly instead of loading an unchanged file.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at == std::string::npos) {
        throw std::logic_error("no " + from);
    }
    return text.replace(at, from.size(), to);
}

TEST(SettingsLoader, ReadsEveryValueOfAGoodFile) {
    TempDir dir;
    writeText(dir / "z.toml", GoodFile);
    const Settings settings = SettingsLoader::load(dir / "z.toml");
    EXPECT_EQ(settings.adGameId, "1234567");
    EXPECT_EQ(settings.packageId, "com.example.game");
    EXPECT_EQ(settings.storeWebHost, "store.example.com");
    EXPECT_EQ(settings.storePassword, "Abcdefghij");
    EXPECT_EQ(settings.storeSalt, "abc123DEF456");
    EXPECT_EQ(settings.gameServices.leaderboardHighScore, "AAAAAAAAAAAAAAAAA1");
    EXPECT_EQ(settings.gameServices.achievementCollect100Coins, "AAAAAAAAAAAAAAAAA5");
    // A relative font path is taken from the folder of the settings file, not from the working
    // folder.
    EXPECT_EQ(settings.fontPath, dir.path() / "fonts/Some.ttf");
}

TEST(SettingsLoader, TheFontHasADefault) {
    const Settings settings =
        SettingsLoader::parse(replaced(GoodFile, "font = \"fonts/Some.ttf\"", ""), "z.toml");
    EXPECT_EQ(settings.fontPath, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

TEST(SettingsLoader, TheShippedFileIsValid) {
    const Settings settings =
        SettingsLoader::load(std::filesystem::path(ZELK_SOURCE_DIR) / "config/zelk-drift.toml");
    EXPECT_EQ(settings.storePassword.size(), 10u);
    EXPECT_EQ(settings.storeSalt.size(), 12u);
}

TEST(SettingsLoader, TheDefaultIsABuildTreesThenTheSystemsThenTheInstalledOnes) {
    const TempDir dir;
    const auto bin = dir / "prefix/bin";
    const auto installed = dir / "prefix/share/zelk-drift/zelk-drift.toml";
    const auto buildTree = bin / "config/zelk-drift.toml";
    const std::filesystem::path system("/etc/zelk-drift/zelk-drift.toml");
    const auto candidates = SettingsLoader::searchPath(bin);
    // Paths compare element by element without being resolved, so searchPath has to return
    // prefix/share/...; a result such as prefix/bin/../share/... would not be equal.
    EXPECT_EQ(candidates, (std::vector<std::filesystem::path>{buildTree, system, installed}))
        << "the system's settings take the place of those installed with the game";
    EXPECT_EQ(SettingsLoader::searchPath(std::nullopt), std::vector<std::filesystem::path>{system})
        << "a program that cannot find its own folder still finds the system's settings";

    // Only files count, and the first one there wins.
    std::filesystem::create_directories(buildTree); // a folder where the file should be
    // Only the parent folder is made: the installed file stays absent for the first check, and the
    // later write needs the folder because opening a file for writing creates no folders.
    std::filesystem::create_directories(installed.parent_path());
    // The /etc path is left out, so a settings file really installed on the machine cannot change
    // the result.
    const std::vector<std::filesystem::path> local{buildTree, installed};
    try {
        SettingsLoader::firstExisting(local);
        ADD_FAILURE() << "no settings file is there yet";
    } catch (const SettingsError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(installed.string()), std::string::npos) << message;
        EXPECT_NE(message.find(buildTree.string()), std::string::npos) << message;
        EXPECT_NE(message.find("--config"), std::string::npos) << message;
    }
    dir.write("prefix/share/zelk-drift/zelk-drift.toml", GoodFile);
    EXPECT_EQ(SettingsLoader::firstExisting(local), installed);
    // The empty folder has to go first, since a file cannot be written at a path that a folder
    // holds. With both files there, the earlier candidate wins.
    std::filesystem::remove(buildTree);
    dir.write("prefix/bin/config/zelk-drift.toml", GoodFile);
    EXPECT_EQ(SettingsLoader::firstExisting(local), buildTree);
}

TEST(SettingsLoader, TheGameBuiltHereFindsTheTreesSettingsThroughItsConfigLink) {
    const auto link = std::filesystem::path(ZELK_BINARY).parent_path() / "config";
    // is_symlink looks at the link itself, while equivalent follows it; together they refuse both
    // a copied folder and a link to another place.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(
        std::filesystem::equivalent(link, std::filesystem::path(ZELK_SOURCE_DIR) / "config"));
}

// One change to the good file and what the refusal has to say about it. `from` must occur in
// GoodFile, or replaced() throws. An empty `line` asks for no line number, as for a key that is
// not there and so has no position.
struct BadCase {
    const char* name;
    std::string from; // text of the good file to replace
    std::string to;
    std::string key;  // the key the message must name
    std::string line; // ":<line>" the message must hold, when toml++ knows it
};

TEST(SettingsLoader, EachBadValueNamesTheFileTheKeyAndWhatWasExpected) {
    // Lengths sit right beside their limits: "com." plus 252 letters is 256 characters, one over
    // 255, and service ids of 17 and 19 lie on either side of the 18 in the good file.
    const std::vector<BadCase> cases = {
        {"missing key", "game_id = \"1234567\"\n", "", "ads.game_id", ""},
        {"missing table", "[ads]\ngame_id = \"1234567\"\n", "", "ads.game_id", ""},
        {"ad id with letters", "\"1234567\"", "\"12345a7\"", "ads.game_id", ":2"},
        {"ad id as a number", "\"1234567\"", "1234567", "ads.game_id", ":2"},
        {"password of 9 letters", "\"Abcdefghij\"", "\"Abcdefghi\"", "store.password", ":9"},
        {"password with a digit", "\"Abcdefghij\"", "\"Abcdefghi1\"", "store.password", ":9"},
        {"salt with punctuation", "\"abc123DEF456\"", "\"abc123DEF45!\"", "store.salt", ":10"},
        {"salt of 11", "\"abc123DEF456\"", "\"abc123DEF45\"", "store.salt", ":10"},
        {"service id of 17", "\"AAAAAAAAAAAAAAAAA3\"", "\"AAAAAAAAAAAAAAAA3\"",
         "game_services.achievement_high_score_100", ":15"},
        {"service id of 19", "\"AAAAAAAAAAAAAAAAA1\"", "\"AAAAAAAAAAAAAAAAA1B\"",
         "game_services.leaderboard_high_score", ":13"},
        {"package id of one part", "\"com.example.game\"", "\"game\"", "app.package_id", ":5"},
        {"package id over 255 characters", "\"com.example.game\"",
         "\"com." + std::string(252, 'a') + "\"", "app.package_id", ":5"},
        {"host with a scheme", "\"store.example.com\"", "\"https://store.example.com\"",
         "app.store_web_host", ":6"},
        {"empty font", "\"fonts/Some.ttf\"", "\"\"", "assets.font", ":20"},
        {"server without a scheme", "font = \"fonts/Some.ttf\"\n",
         "font = \"fonts/Some.ttf\"\n[online]\nserver = \"scores.example.com\"\n", "online.server",
         ":22"},
        {"display name with a newline", "font = \"fonts/Some.ttf\"\n",
         "font = \"fonts/Some.ttf\"\n[online]\ndisplay_name = \"A\\nB\"\n", "online.display_name",
         ":22"},
        {"page address that is a script", "font = \"fonts/Some.ttf\"\n",
         "font = \"fonts/Some.ttf\"\n[page]\naddress = \"javascript:alert(1)\"\n", "page.address",
         ":22"},
        {"page address with a quote", "font = \"fonts/Some.ttf\"\n",
         "font = \"fonts/Some.ttf\"\n[page]\naddress = \"https://a.example/\\\"x\"\n",
         "page.address", ":22"},
    };
    TempDir dir;
    for (const BadCase& bad : cases) {
        SCOPED_TRACE(bad.name);
        const auto file = dir / "bad.toml";
        writeText(file, replaced(GoodFile, bad.from, bad.to));
        try {
            SettingsLoader::load(file);
            // ADD_FAILURE does not leave the test, so the other cases still run.
            ADD_FAILURE() << bad.name << ": loaded";
        } catch (const SettingsError& error) {
            const std::string message = error.what();
            EXPECT_TRUE(message.starts_with(file.string() + bad.line + ":"))
                << bad.name << ": " << message;
            EXPECT_NE(message.find("'" + bad.key + "'"), std::string::npos)
                << bad.name << ": " << message;
            EXPECT_NE(message.find("expected"), std::string::npos) << bad.name << ": " << message;
            // Secrets are never echoed.
            EXPECT_EQ(message.find("Abcdefghi"), std::string::npos) << message;
            EXPECT_EQ(message.find("abc123DEF45"), std::string::npos) << message;
        }
    }
}

TEST(SettingsLoader, AMissingFileOrBrokenTomlNamesTheFile) {
    TempDir dir;
    try {
        SettingsLoader::load(dir / "absent.toml");
        FAIL();
    } catch (const SettingsError& error) {
        EXPECT_NE(std::string(error.what()).find((dir / "absent.toml").string()),
                  std::string::npos);
    }
    writeText(dir / "broken.toml", replaced(GoodFile, "[store]", "[store"));
    try {
        SettingsLoader::load(dir / "broken.toml");
        FAIL();
    } catch (const SettingsError& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with((dir / "broken.toml").string() + ":8:"))
            << error.what();
    }
}

// A settings file is a few hundred bytes of a regular file: /dev/zero once grew a buffer until
// memory ran out, a FIFO without a writer waited for ever.
TEST(SettingsLoader, OnlyARegularFileOfAtMostOneMebibyteIsRead) {
    TempDir dir;
    // Opening a FIFO for reading normally blocks until a writer opens it, so a loader that simply
    // opened the file would hang here instead of failing.
    ASSERT_EQ(mkfifo((dir / "fifo.toml").c_str(), 0600), 0);
    // The filler is a TOML comment, so the text stays valid and its size is the only reason to
    // refuse it.
    writeText(dir / "big.toml", GoodFile + "# " + std::string(SettingsLoader::MaxFileBytes, 'x'));
    std::filesystem::create_directory(dir / "folder.toml");
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {"/dev/zero", "cannot read the settings file (not a regular file)"},
        {dir / "fifo.toml", "cannot read the settings file (not a regular file)"},
        {dir / "folder.toml", "cannot read the settings file (it is a folder)"},
        {dir / "big.toml", "cannot read the settings file (larger than 1048576 bytes)"},
    };
    for (const auto& [file, problem] : cases) {
        SCOPED_TRACE(file.string());
        try {
            SettingsLoader::load(file);
            ADD_FAILURE() << "loaded";
        } catch (const SettingsError& error) {
            EXPECT_EQ(std::string(error.what()), file.string() + ": " + problem);
        }
    }
    // The good text, one "#" and the filler add up to exactly MaxFileBytes, which shows that the
    // limit itself is still accepted.
    writeText(dir / "limit.toml",
              GoodFile + "#" +
                  std::string(SettingsLoader::MaxFileBytes - GoodFile.size() - 1, 'x'));
    EXPECT_EQ(SettingsLoader::load(dir / "limit.toml").storeSalt, "abc123DEF456");
}

} // namespace
} // namespace zelk::testing
