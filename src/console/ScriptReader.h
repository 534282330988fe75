#pragma once
// Reads console scripts: one command per line, words separated by spaces or tabs, `#` at the
// start of a word begins a comment that runs to the end of the line, blank lines are skipped.
//
// Reading is pure: text in, typed commands (or the first error, with its line) out. The
// command table says which commands exist and what their arguments are, so every argument is
// checked here, before anything runs; what a command does is the console's business.
// Nothing here touches a world, a file or a stream, so the reader can be fuzzed on its own.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelk::console {

enum class ArgKind {
    Integer, // whole number inside [min, max]
    Real,    // finite decimal (or a fraction such as 1/60) inside [min, max]
    Choice,  // one of a fixed set of words
    Word,    // any word
    Moment,  // '@' and a number inside [min, max] (milliseconds), e.g. @7.5
};

struct ArgRule {
    std::string name;
    ArgKind kind = ArgKind::Word;
    std::int64_t intMin = 0, intMax = 0; // Integer
    double min = 0, max = 0;             // Real
    std::vector<std::string> choices;
    bool repeated = false; // the last argument only: zero or more of it
    bool optional = false; // the last argument only: zero or one of it

    static ArgRule integer(std::string name, std::int64_t min, std::int64_t max);
    static ArgRule real(std::string name, double min, double max);
    static ArgRule choice(std::string name, std::vector<std::string> choices);
    static ArgRule word(std::string name);
    static ArgRule moment(std::string name, double min, double max);
    ArgRule andMore() &&;
    ArgRule orNone() &&;
};

struct CommandDef {
    std::string name; // one word, or two for a family such as "pref get"
    std::vector<ArgRule> args;
    std::string help;

    std::string usage() const;
};

using CommandTable = std::vector<CommandDef>;

using ArgValue = std::variant<std::int64_t, double, std::string>;

struct ParsedCommand {
    int line = 0;
    std::size_t command = 0; // index into the table
    std::vector<ArgValue> args;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

// One line (numbered from 1): nothing (blank or comment), a command, or what is wrong with it.
using LineResult = std::variant<std::monostate, ParsedCommand, ScriptError>;
LineResult parseLine(const CommandTable& table, std::string_view text, int line);

// A whole script: every command up to the first bad line, and that line's error if any.
struct ParsedScript {
    std::vector<ParsedCommand> commands;
    std::optional<ScriptError> error;
};
ParsedScript parseScript(const CommandTable& table, std::string_view text);

// A word as it may be shown in a message: quoted, with control and non-ASCII bytes escaped.
std::string quoted(std::string_view word);

} // namespace zelk::console
