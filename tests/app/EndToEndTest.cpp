// The binary as a user runs it: scripts in, JSON out, exit codes and messages for bad input.

#include "platform/DataFolderLock.h"
#include "support/RunProcess.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdlib.h>

namespace zelk::testing {
namespace {

using nlohmann::json;
using testing::runZelk;
using testing::TempDir;

// GoogleTest makes a new fixture for each test, so tests do not share a scratch folder, while the
// launches within one test do and can find each other's saves.
class EndToEnd : public ::testing::Test {
protected:
    // A headless run of `script` with a fixed seed and its own data folder.
    testing::ProcessResult runScript(const std::string& script,
                                     const std::vector<std::string>& extra = {}) {
        return testing::runScriptIn(scratch, script, 42, extra);
    }
    // Where runScript leaves its script. Messages quote this path, and a test can launch the same
    // script again through it.
    std::string scriptPath() const { return (scratch.path() / "script.txt").string(); }

    TempDir scratch;
};

TEST_F(EndToEnd, ScriptPrintsOneJsonLinePerDump) {
    const auto result = runScript("frames 30\ndump time\nlog\ndump objects\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto lines = result.jsonLines();
    // One line each for the two dumps and for `log`, which prints an array too, in the order of
    // the script.
    ASSERT_EQ(lines.size(), 3u) << result.out;
    EXPECT_EQ(lines[0]["frame"], 30);
    EXPECT_TRUE(lines[1].is_array());
    EXPECT_TRUE(lines[2].is_array());
    EXPECT_EQ(result.err.find("seed"), std::string::npos); // a given seed is not echoed
}

TEST_F(EndToEnd, BadScriptLinesStopWithExitCode2NamingFileAndLine) {
    struct Case {
        std::string script;
        int line;
        std::string problem;
    };
    const Case cases[] = {
        {"frames 2\ndump time\nwarp 9\n", 3, "unknown command 'warp'"},
        {"frames 2\ndump time\n# note\nframes many\n", 4,
         "frames: N must be a whole number from 0 to 1000000000, got 'many'"},
        {"frames 2\ndump time\npref set secure HighScore 1e3\n", 3,
         "pref set: VALUE must be a whole number from -2147483648 to 2147483647, got '1e3'"},
        {"frames 2\ndump time\nclick NoSuchButton\n", 3,
         "click: no shown, uncovered, on-screen button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Had the script gone on past the bad line, these commands would print a second dump, at
        // frame 7.
        const auto result = runScript(c.script + "frames 5\ndump time\n");
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find(scriptPath() + ":" + std::to_string(c.line) + ": " + c.problem),
                  std::string::npos)
            << result.err;
        // The lines before the bad one ran; the ones after did not.
        const auto lines = result.jsonLines();
        // One dump shows that a script runs line by line: the bad line is not found by checking
        // the whole script beforehand.
        ASSERT_EQ(lines.size(), 1u) << result.out;
        EXPECT_EQ(lines[0]["frame"], 2);
    }
}

TEST_F(EndToEnd, AMissingScriptFileIsNamed) {
    const std::string missing = (scratch.path() / "nowhere.txt").string();
    const auto data = scratch.path() / "data";
    const auto result =
        runZelk({"--headless", "--seed", "1", "--data-dir", data.string(), "--script", missing});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find(missing + ": cannot read script: No such file or directory"),
              std::string::npos)
        << result.err;
    // Nothing was opened before the script: no data folder, no save file.
    EXPECT_FALSE(std::filesystem::exists(data));
    // A folder exists but cannot be a script, so it gets a message of its own rather than the one
    // for a missing file.
    const auto folder = runZelk(
        {"--headless", "--seed", "1", "--data-dir", data.string(), "--script", scratch.path()});
    EXPECT_EQ(folder.exitCode, 2);
    EXPECT_NE(folder.err.find("it is a folder"), std::string::npos) << folder.err;
}

TEST_F(EndToEnd, BadArgumentsGiveExitCode2) {
    // The first element spells out its type so that the type of the whole braced list can be
    // deduced; the others follow it.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--seed", "twelve"},
                                                 {"--seed", "-3"},
                                                 {"--bogus"},
                                                 {"--headless", "--seconds", "x"}}) {
        const auto result = runZelk(args);
        EXPECT_EQ(result.exitCode, 2) << args[0];
        EXPECT_NE(result.err.find("zelk-drift: "), std::string::npos) << result.err;
        // Standard output is kept for JSON, so a refused launch leaves it empty and explains
        // itself on standard error.
        EXPECT_TRUE(result.out.empty());
    }
    const auto seed = runZelk({"--seed", "twelve"});
    EXPECT_NE(seed.err.find("--seed: expected a whole number"), std::string::npos) << seed.err;
}

TEST_F(EndToEnd, ScriptsReadFromStandardInput) {
    const auto result = runZelk({"--headless", "--seed", "5", "--data-dir",
                                 (scratch.path() / "data").string(), "--script", "-"},
                                "frames 4\ndump time\nbad\n");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.jsonLines().at(0)["frame"], 4);
    EXPECT_NE(result.err.find("stdin:3: unknown command 'bad'"), std::string::npos) << result.err;
}

TEST_F(EndToEnd, WithoutASeedTheChosenOneIsPrintedOnStandardError) {
    // This run has a seed; it is here to write the script file that the launch without a seed
    // reads.
    const auto result = runScript("frames 1\n");
    ASSERT_EQ(result.exitCode, 0);
    const auto noSeed = runZelk(
        {"--headless", "--data-dir", (scratch.path() / "data").string(), "--script", scriptPath()});
    ASSERT_EQ(noSeed.exitCode, 0) << noSeed.err;
    // The script dumps nothing, so any text here would be the seed on the wrong stream, where it
    // would spoil the JSON.
    EXPECT_TRUE(noSeed.out.empty());
    EXPECT_EQ(noSeed.err.rfind("seed ", 0), 0u) << noSeed.err;
    // Skips the five characters of "seed " and stops before the line break: in "seed 123\n" the
    // break is at 8, which leaves 8 - 5 = 3 digits.
    const std::string number = noSeed.err.substr(5, noSeed.err.find('\n') - 5);
    EXPECT_FALSE(number.empty());
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;
}

TEST_F(EndToEnd, SameSeedAndScriptGiveTheSameHash) {
    // Mixes a count of frames, a changed frame length and a span in seconds, so the hash covers
    // each way a script moves time on.
    const std::string script = "frames 90\nframe-length 1/30\nseconds 2\ndump hash\n";
    const auto first = runScript(script);
    // Runs on the data folder the first launch left behind, so the saves found there must not
    // change the result either.
    const auto second = runScript(script);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(json::parse(first.out)["hash"].get<std::string>().size(), 16u);
}

TEST_F(EndToEnd, PreferencesSurviveAReloadAndASecondProcess) {
    // CoinCountPP gets 480 in one store and 9 in the other, which would show up if the stores were
    // mixed. 2147483647 is the largest value a script may set, and -5 checks that a sign is kept.
    const auto first = runScript("pref set plain FPS30 1\n"
                                 "pref set plain NotifOffSettings -5\n"
                                 "pref set secure HighScore 2147483647\n"
                                 "pref set secure CoinCountPP 480\n"
                                 "pref set plain CoinCountPP 9\n"
                                 "frames 10\nreload\nframes 10\n"
                                 "pref get secure HighScore\n"
                                 "dump prefs\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // Besides what the script wrote, the scene's start-up writes its own keys: the sign-in
    // mirror, the reward on offer and the equip keys of the skins not equipped.
    const json expected = {{"plain",
                            {{"FPS30", 1},
                             {"NotifOffSettings", -5},
                             {"CoinCountPP", 9},
                             {"FirstTimeLogin", 0},
                             {"RewardingCoin", 200},
                             {"BasicZelkEQ2", 0},
                             {"BasicZelkEQ3", 0},
                             {"BasicZelkEQ4", 0},
                             {"BasicZelkEQ5", 0}}},
                           {"secure", {{"HighScore", 2147483647}, {"CoinCountPP", 480}}}};
    const auto lines = first.jsonLines();
    // One line from `pref get` and one from `dump prefs`; setting, running frames and reloading
    // print nothing.
    ASSERT_EQ(lines.size(), 2u) << first.out;
    EXPECT_EQ(
        lines[0],
        json(
            {{"store", "secure"}, {"key", "HighScore"}, {"present", true}, {"value", 2147483647}}));
    EXPECT_EQ(lines[1], expected);

    // A new process on the same folder reads the same; a write that then fails to parse
    // further down its script does not undo the writes before it.
    const auto second = runScript("dump prefs\npref set secure CoinCountPP 1\nfly\n");
    EXPECT_EQ(second.exitCode, 2);
    // The dump comes before the write in this script, so it still shows what the first process
    // left.
    EXPECT_EQ(second.jsonLines().at(0), expected);
    // A third process finds the 1 written just before the bad line. HighScore was set in the
    // secure store alone, so the plain one must report it as not present.
    const auto third = runScript("pref get secure CoinCountPP\npref get plain HighScore\n");
    ASSERT_EQ(third.exitCode, 0) << third.err;
    EXPECT_EQ(third.jsonLines().at(0)["value"], 1);
    EXPECT_EQ(third.jsonLines().at(1)["present"], false);

    // Neither the encrypted store's key names nor its values are on disk in plain text.
    const std::string database = testing::readFile(scratch.path() / "data" / "saves.db");
    // Without this, a missing or empty file would let the two searches below pass without proving
    // anything.
    EXPECT_FALSE(database.empty());
    // HighScore is the key to look for because it went to the secure store alone; CoinCountPP was
    // also set in the plain store, so finding it would prove nothing.
    EXPECT_EQ(database.find("HighScore"), std::string::npos);
    EXPECT_EQ(database.find("2147483647"), std::string::npos);
}

TEST_F(EndToEnd, BadSettingsStopWithExitCode2NamingFileAndKey) {
    // The faulty files are made from the project's own settings, so each differs from a valid file
    // in one place.
    const std::string good = testing::readFile(ZELK_SOURCE_DIR "/config/zelk-drift.toml");
    struct Case {
        std::string text;
        std::string problem;
    };
    std::string withoutGameId, shortSalt;
    {
        // One pass builds both copies: the first drops the line that starts with "game_id", the
        // second swaps the salt for one of 3 characters where 12 are needed.
        std::istringstream in(good);
        for (std::string line; std::getline(in, line);) {
            withoutGameId += line.rfind("game_id", 0) == 0 ? "" : line + "\n";
            shortSalt += line.rfind("salt", 0) == 0 ? "salt = \"abc\"\n" : line + "\n";
        }
    }
    const Case cases[] = {
        {withoutGameId, "ads.game_id"},
        {shortSalt, "store.salt"},
        {"[ads\n", "not valid TOML"},
    };
    for (const Case& c : cases) {
        // The distance from the start of the array is the case's index, so a failure names case 0,
        // 1 or 2.
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(cases)));
        const std::string config = scratch.write("settings.toml", c.text).string();
        // The script writes a preference, so a launch that ignored the bad settings would leave a
        // data folder for the check below to find.
        const auto result = runScript("pref set plain FPS30 1\n", {"--config", config});
        EXPECT_EQ(result.exitCode, 2) << c.problem;
        // The path has to be at the very start of the message, with no program name before it.
        EXPECT_EQ(result.err.rfind(config, 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.problem), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty());
        EXPECT_FALSE(std::filesystem::exists(scratch.path() / "data")) << "opened saves anyway";
    }
    const std::string missing = (scratch.path() / "missing.toml").string();
    const auto result = runScript("frames 1\n", {"--config", missing});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find(missing), std::string::npos) << result.err;
    // A device with no end: it has to be refused for its type, since reading it for its content
    // would not finish.
    const auto device = runScript("frames 1\n", {"--config", "/dev/zero"});
    EXPECT_EQ(device.exitCode, 2);
    EXPECT_NE(device.err.find("/dev/zero: cannot read the settings file (not a regular file)"),
              std::string::npos)
        << device.err;
}

// getline on a script of NUL bytes once ran out of memory and the launch exited 0.
TEST_F(EndToEnd, AScriptThatIsNotTextStopsWithExitCode2AtItsFirstLine) {
    // This input has neither a line break nor an end, so the limit on a line's length is what
    // stops the reading.
    const auto result = runZelk({"--headless", "--seed", "1", "--data-dir",
                                 (scratch.path() / "data").string(), "--script", "/dev/zero"});
    EXPECT_EQ(result.exitCode, 2);
    // The NUL bytes are shown as the visible text \x00, so the message itself stays printable.
    EXPECT_NE(result.err.find("/dev/zero:1: the line is longer than 65536 bytes (it begins "
                              "'\\x00\\x00"),
              std::string::npos)
        << result.err;
}

// The log is not shown by a headless launch, nor by the window before it opens: what opening the
// saves found once went unseen.
TEST_F(EndToEnd, WhatOpeningTheSavesFoundIsOnStandardError) {
    const auto folder = scratch.path() / "data";
    std::filesystem::create_directory(folder);
    // The link's target does not exist. Opening the database through it would create elsewhere.db,
    // which the last check would notice.
    std::filesystem::create_symlink(scratch.path() / "elsewhere.db", folder / "saves.db");
    const auto result = runScript("frames 1\n");
    // A save database that cannot be opened is reported but does not stop the launch.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.err.find("zelk-drift: save database: cannot open " +
                              (folder / "saves.db").string() +
                              " (it is a symbolic link, which is not followed)"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "elsewhere.db"));
}

// Two copies on one folder once overwrote each other's coins and best score.
TEST_F(EndToEnd, ASecondLaunchOnTheSameDataFolderExitsWith1AndTouchesNothing) {
    const auto folder = scratch.path() / "data";
    std::filesystem::create_directory(folder);
    {
        // The test process holds the lock itself in place of a running copy; the end of this block
        // releases it before the last launch.
        const platform::DataFolderLock running(folder);
        const auto second = runScript("pref set plain FPS30 1\n");
        EXPECT_EQ(second.exitCode, 1);
        EXPECT_NE(second.err.find("the saves in " + folder.string() +
                                  " are in use by another running copy of the game"),
                  std::string::npos)
            << second.err;
        // Also shows that the lock leaves no file of its own in the folder it guards.
        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
    // The same command now succeeds, so it was the held lock that caused the refusal and not the
    // folder or the script.
    EXPECT_EQ(runScript("pref set plain FPS30 1\n").exitCode, 0);
}

// An environment variable set for one test, then as it was.
class ScopedVariable {
public:
    // The name is kept as a pointer and must outlive the object, as a string literal does.
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copied into a string because the text getenv points to may not survive the setenv
            // below.
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable() {
        // A variable that was not set before is removed again; setting it to an empty text would
        // not be the same.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A script without --data-dir once used (and changed) the player's own saves.
TEST_F(EndToEnd, AScriptWithoutADataFolderUsesAFreshTemporaryStoreRemovedAtExit) {
    const auto home = scratch.path() / "home";
    const auto temporary = scratch.path() / "tmp";
    // The temporary folder is created here, while the home folder is left missing so that any use
    // of it can be seen at the end.
    std::filesystem::create_directories(temporary);
    // Each variable that could lead the launched program to a save folder points into the scratch
    // folder, so a failure here cannot touch the real saves of whoever runs the tests.
    const ScopedVariable homeVariable("HOME", home.string());
    const ScopedVariable dataVariable("XDG_DATA_HOME", (home / "data").string());
    const ScopedVariable temporaryVariable("TMPDIR", temporary.string());
    const std::string script =
        scratch.write("temp.txt", "pref get plain FPS30\npref set plain FPS30 1\n").string();
    // The script reads FPS30 before it sets it. A store kept from the first launch would therefore
    // show the key as present in the second.
    for (int launch = 0; launch < 2; ++launch) {
        const auto result = runZelk({"--headless", "--seed", "1", "--script", script});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.jsonLines().at(0)["present"], false) << "launch " << launch;
        EXPECT_NE(result.err.find("this script uses a fresh temporary store, removed at exit"),
                  std::string::npos)
            << result.err;
        // Checked after each launch, so a store left behind is noticed at the launch that left it.
        EXPECT_TRUE(std::filesystem::is_empty(temporary));
    }
    EXPECT_FALSE(std::filesystem::exists(home));
}

TEST_F(EndToEnd, ADataFolderThatCannotBeMadeIsABadArgument) {
    // A regular file stands where a parent folder is needed, so creating the folder fails even for
    // a user whom permissions would not stop.
    const std::string file = scratch.write("plain-file", "x").string();
    const auto result = runZelk({"--headless", "--seed", "1", "--data-dir", file + "/saves",
                                 "--script", scratch.write("s.txt", "frames 1\n").string()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("--data-dir: cannot create the data folder " + file + "/saves"),
              std::string::npos)
        << result.err;
}

TEST_F(EndToEnd, TheBuiltInRunPressesStartAndPrintsTheRunSummary) {
    // Without the player the cube slides until it misses a turn; with it, the checked run.
    for (const bool autoplay : {false, true}) {
        SCOPED_TRACE(autoplay ? "autoplay" : "no input");
        // No script is given, so the launch plays the built-in run, whose length --seconds sets.
        // Both passes use the same seed and the same data folder.
        std::vector<std::string> args = {"--headless",
                                         "--seconds",
                                         "4",
                                         "--seed",
                                         "11",
                                         "--data-dir",
                                         (scratch.path() / "data").string()};
        if (autoplay) {
            args.push_back("--autoplay");
        }
        const auto result = runZelk(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const auto lines = result.jsonLines();
        // The run prints its summary as a single JSON line, whether or not the cube survived.
        ASSERT_EQ(lines.size(), 1u) << result.out;
        const json& summary = lines[0];
        EXPECT_EQ(summary["seed"], 11);
        for (const char* field : {"gameSeconds", "level", "score", "coins", "alive", "deathCause",
                                  "platformsLaid", "poolCopies"}) {
            EXPECT_TRUE(summary.contains(field)) << field;
        }
        // Platforms are laid once a run is under way, so a zero would mean that the start was not
        // pressed.
        EXPECT_GT(summary["platformsLaid"].get<int>(), 0) << "the run did not start";
        EXPECT_GT(summary["gameSeconds"].get<double>(), 2.5);
    }
}

TEST_F(EndToEnd, RunCommandsAreWired) {
    const auto result = runScript("frames 60\nclick CloseTut\nframes 1\nclick BeginGame\n"
                                  "autoplay on\nseconds 2\n"
                                  "dump player\ndump generator\ndump platforms\ndump camera\n"
                                  "trigger enter Coin\ntrigger exit Coin\nautoplay off\n"
                                  "dump run\ndump hash\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto lines = result.jsonLines();
    ASSERT_EQ(lines.size(), 6u) << result.out;
    EXPECT_EQ(lines[0]["heading"].get<std::string>().size(), 2u);
    EXPECT_TRUE(lines[1].contains("currentLevel"));
    EXPECT_TRUE(lines[4]["alive"].is_boolean());
    const json& hash = lines[5];
    // The hash also comes split into named parts, so that two differing runs can be narrowed down
    // to the part that differs.
    for (const char* part : {"time", "objects", "prefs", "player", "generator"}) {
        EXPECT_TRUE(hash["parts"].contains(part)) << part;
    }
}

TEST_F(EndToEnd, AutoplayWithAScriptPlaysFromTheFirstFrame) {
    const std::string script =
        "frames 60\nclick CloseTut\nframes 1\nclick BeginGame\nseconds 8\ndump run\n";
    // Runs in the fixture's usual data folder and with no player, as the measure for the run
    // below.
    const auto idle = runScript(script);
    // A fresh folder of its own, so the tutorial shows again.
    const auto played =
        runScript(script, {"--autoplay", "--data-dir", (scratch.path() / "played").string()});
    // Both exit codes are asserted first, as the output of a failed launch may not be JSON that
    // can be parsed.
    ASSERT_EQ(idle.exitCode, 0) << idle.err;
    ASSERT_EQ(played.exitCode, 0) << played.err;
    // With no input the cube misses the first turn; the player takes it.
    EXPECT_LT(json::parse(idle.out)["platformsLaid"].get<int>(),
              json::parse(played.out)["platformsLaid"].get<int>());
}

TEST_F(EndToEnd, HelpAndVersion) {
    const auto help = runZelk({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Checks that the help names these options; its wording and layout are free to change.
    for (const char* option : {"--headless", "--script", "--seed", "--data-dir", "--config",
                               "--autoplay", "--seconds", "--offline", "--version"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    const auto version = runZelk({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Matches the program's name and the space after it, not the number, so a new version does not
    // break the test.
    EXPECT_EQ(version.out.rfind("zelk-drift ", 0), 0u);
}

} // namespace
} // namespace zelk::testing
