/*
 * Checks how the script reader turns text into commands, using a small command table made for the
 * purpose instead of the console's own. Single lines go through parseLine, which gives nothing for
 * a blank line, a parsed command, or an error carrying the line number. Whole scripts go through
 * parseScript, which gathers commands until the first error. Parsing needs no world and runs no
 * command, so the tests compare only the parsed values and messages.
 */
#include "console/ScriptReader.h"

#include <gtest/gtest.h>
#include <limits>

namespace zelk::testing {
using namespace zelk::console;
namespace {

// A small table with every argument kind, a two-word family and a repeated argument.
CommandTable testTable() {
    // The order of the entries matters: a parsed command names its entry by index, and the usage
    // test picks "pref set" as 5 and "touches" as 6. Add new entries at the end.
    return {
        {"frames", {ArgRule::integer("N", 0, 1000)}, ""},
        {"frame-length", {ArgRule::real("S", 0, 10)}, ""},
        {"app", {ArgRule::choice("STATE", {"pause", "resume"})}, ""},
        {"click", {ArgRule::word("NAME")}, ""},
        {"pref get", {ArgRule::choice("STORE", {"plain", "secure"}), ArgRule::word("KEY")}, ""},
        {"pref set",
         {ArgRule::choice("STORE", {"plain", "secure"}), ArgRule::word("KEY"),
          ArgRule::integer("VALUE", std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max())},
         ""},
        {"touches", {ArgRule::integer("N", 0, 10), ArgRule::real("V", -1e6, 1e6).andMore()}, ""},
        {"quit", {}, ""},
        {"press", {ArgRule::moment("@MS", 0, 10'000).orNone()}, ""},
        {"wait", {ArgRule::real("T", 0.5, 1e7)}, ""},
    };
}

// The expected args carry the type as well as the value: a whole-number rule yields std::int64_t,
// a real rule double even for "5", and a choice or word std::string.
struct GoodLine {
    const char* text;
    const char* command; // nullptr: blank or comment
    std::vector<ArgValue> args;
};

TEST(ScriptReader, ReadsWellFormedLines) {
    const CommandTable table = testTable();
    // Covers both ends of a range (0 and 1000 for N), tabs and a trailing carriage return as
    // blanks, and a comment after the arguments. A fraction such as 1/60 must equal the double
    // division 1.0 / 60.0 exactly. A repeated argument takes zero or more extra values, so
    // "touches 0" is complete, and "press" may leave out its moment, which gives an empty list.
    const GoodLine cases[] = {
        {"", nullptr, {}},
        {"   \t ", nullptr, {}},
        {"# a comment", nullptr, {}},
        {"   #frames 3", nullptr, {}},
        {"frames 3", "frames", {std::int64_t{3}}},
        {"\tframes   3  # run a little\r", "frames", {std::int64_t{3}}},
        {"frames 0", "frames", {std::int64_t{0}}},
        {"frames 1000", "frames", {std::int64_t{1000}}},
        {"frame-length 0.02", "frame-length", {0.02}},
        {"frame-length 1/60", "frame-length", {1.0 / 60.0}},
        {"frame-length 2e-3", "frame-length", {0.002}},
        {"app resume", "app", {std::string("resume")}},
        {"click BeginGame", "click", {std::string("BeginGame")}},
        {"pref set secure HighScore -2147483648",
         "pref set",
         {std::string("secure"), std::string("HighScore"), std::int64_t{-2147483648LL}}},
        {"pref get plain CoinCountPP",
         "pref get",
         {std::string("plain"), std::string("CoinCountPP")}},
        {"touches 0", "touches", {std::int64_t{0}}},
        {"touches 1 5 6.5 -1", "touches", {std::int64_t{1}, 5.0, 6.5, -1.0}},
        {"quit", "quit", {}},
        {"press", "press", {}},
        {"press @7.5", "press", {7.5}},
        {"press @0", "press", {0.0}},
    };
    for (const GoodLine& c : cases) {
        SCOPED_TRACE(c.text);
        // The 7 is an arbitrary line number; the reader has to hand it on unchanged in the parsed
        // command.
        const LineResult result = parseLine(table, c.text, 7);
        if (!c.command) {
            EXPECT_TRUE(std::holds_alternative<std::monostate>(result));
            continue;
        }
        const auto* parsed = std::get_if<ParsedCommand>(&result);
        ASSERT_NE(parsed, nullptr) << std::get<ScriptError>(result).message;
        // The command is stored as an index into the table, so its name is looked up there.
        EXPECT_EQ(table[parsed->command].name, c.command);
        EXPECT_EQ(parsed->args, c.args);
        EXPECT_EQ(parsed->line, 7);
    }
}

// The problem is matched as a substring, so a case can check just the tail of a message, such as
// "got '1.5'", when another case covers the wording before it.
struct BadLine {
    const char* text;
    const char* problem; // a part of the message
};

TEST(ScriptReader, NamesWhatIsWrongWithABadLine) {
    const CommandTable table = testTable();
    // Command names are case-sensitive, and a '#' inside a word does not start a comment, so
    // "frames#3" is one unknown name. Whole numbers refuse a plus sign, a decimal point and values
    // too large to hold; reals refuse nan, inf, overflow such as 1e400, hex, a zero divisor and a
    // second slash. Unprintable bytes are shown as escapes, which keeps the message readable.
    const BadLine cases[] = {
        {"fly", "unknown command 'fly'"},
        {"frames#3", "unknown command 'frames#3'"},
        {"FRAMES 3", "unknown command 'FRAMES'"},
        {"frames", "frames takes 1 argument, got 0 (usage: frames N)"},
        {"frames 1 2", "frames takes 1 argument, got 2"},
        {"frames -1", "N must be a whole number from 0 to 1000, got '-1'"},
        {"frames 1001", "from 0 to 1000, got '1001'"},
        {"frames 1.5", "got '1.5'"},
        {"frames +3", "got '+3'"},
        {"frames 99999999999999999999999", "got '99999999999999999999999'"},
        {"frame-length x", "S must be a number from 0 to 10, got 'x'"},
        {"frame-length nan", "got 'nan'"},
        {"frame-length inf", "got 'inf'"},
        {"frame-length 1e400", "got '1e400'"},
        {"frame-length 1/0", "got '1/0'"},
        {"frame-length 1/2/3", "got '1/2/3'"},
        {"frame-length 0x10", "got '0x10'"},
        {"frame-length -0.5", "got '-0.5'"},
        {"app sleep", "STATE must be one of pause, resume, got 'sleep'"},
        {"pref", "'pref' needs a second word; expected one of: pref get, pref set"},
        {"pref delete plain X",
         "unknown command 'pref delete'; expected one of: pref get, pref set"},
        {"pref set plain K 2147483648",
         "VALUE must be a whole number from -2147483648 to 2147483647"},
        {"pref set public K 1", "STORE must be one of plain, secure, got 'public'"},
        {"pref get plain", "pref get takes 2 arguments, got 1"},
        {"touches", "touches takes at least 1 argument, got 0"},
        {"touches 1 2 x", "V must be a number"},
        // Whole bounds in full, not as 1e+06.
        {"touches 1 2 x", "V must be a number from -1000000 to 1000000, got 'x'"},
        {"wait 0.25", "wait: T must be a number from 0.5 to 10000000, got '0.25'"},
        {"quit now", "quit takes 0 arguments, got 1"},
        {"press 5", "@MS must be '@' and a number of milliseconds from 0 to 10000, got '5'"},
        {"press @-1", "@MS must be '@' and a number"},
        {"press @", "@MS must be '@' and a number"},
        {"press @1 @2", "press takes at most 1 argument, got 2 (usage: press [@MS])"},
        {"zz\xff\x01", "unknown command 'zz\\xff\\x01'"},
    };
    for (const BadLine& c : cases) {
        SCOPED_TRACE(c.text);
        const LineResult result = parseLine(table, c.text, 4);
        const auto* error = std::get_if<ScriptError>(&result);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->line, 4);
        EXPECT_NE(error->message.find(c.problem), std::string::npos) << error->message;
    }
}

TEST(ScriptReader, AScriptStopsAtItsFirstBadLineKeepingTheCommandsBefore) {
    const CommandTable table = testTable();
    const ParsedScript script =
        parseScript(table, "# warm up\nframes 3\n\napp pause\nfly away\nframes 5\n");
    ASSERT_EQ(script.commands.size(), 2u);
    EXPECT_EQ(script.commands[0].line, 2);
    EXPECT_EQ(script.commands[1].line, 4);
    ASSERT_TRUE(script.error);
    EXPECT_EQ(script.error->line, 5);

    // Windows line ends are accepted, and the last line needs no newline.
    const ParsedScript clean = parseScript(table, "frames 1\r\nquit");
    EXPECT_FALSE(clean.error);
    ASSERT_EQ(clean.commands.size(), 2u);
    EXPECT_EQ(clean.commands[1].line, 2);

    EXPECT_TRUE(parseScript(table, "").commands.empty());
}

TEST(ScriptReader, UsageShowsChoicesAndRepeats) {
    const CommandTable table = testTable();
    // Choices are joined with bars in place of the argument's name; other arguments show their
    // name, and a repeated one ends in three dots.
    EXPECT_EQ(table[5].usage(), "pref set plain|secure KEY VALUE");
    EXPECT_EQ(table[6].usage(), "touches N V...");
}

} // namespace
} // namespace zelk::testing
