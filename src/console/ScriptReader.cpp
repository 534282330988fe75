/*
 * Turns script text into typed commands by checking it against a command table. parseScript cuts
 * the text into numbered lines and hands each to parseLine, which splits it into words, finds the
 * longest command name they spell, checks the argument count and passes each remaining word to
 * readArg. The ArgRule factories build the rules that readArg follows, and the same rules produce
 * the usage text in the error messages. Problems come back as values, and the first one ends the
 * script.
 */
#include "console/ScriptReader.h"

#include "compat/FloatText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace zelk::console {

// Both bounds are inclusive, and they go into intMin and intMax because a double cannot hold every
// 64-bit integer exactly.
ArgRule ArgRule::integer(std::string name, std::int64_t min, std::int64_t max) {
    ArgRule rule;
    rule.name = std::move(name);
    rule.kind = ArgKind::Integer;
    rule.intMin = min;
    rule.intMax = max;
    return rule;
}

ArgRule ArgRule::real(std::string name, double min, double max) {
    ArgRule rule;
    rule.name = std::move(name);
    rule.kind = ArgKind::Real;
    rule.min = min;
    rule.max = max;
    return rule;
}

ArgRule ArgRule::choice(std::string name, std::vector<std::string> choices) {
    ArgRule rule;
    rule.name = std::move(name);
    rule.kind = ArgKind::Choice;
    rule.choices = std::move(choices);
    return rule;
}

ArgRule ArgRule::word(std::string name) {
    ArgRule rule;
    rule.name = std::move(name);
    rule.kind = ArgKind::Word;
    return rule;
}

// Shares the min and max fields with Real; the changed kind is what makes readArg ask for the
// leading '@'.
ArgRule ArgRule::moment(std::string name, double min, double max) {
    ArgRule rule = real(std::move(name), min, max);
    rule.kind = ArgKind::Moment;
    return rule;
}

// Callable on a temporary, so it chains onto a factory: ArgRule::word("KEY").andMore(). parseLine
// looks for this flag on the last rule of a command, so on an earlier one it would change the
// usage text but not the count accepted.
ArgRule ArgRule::andMore() && {
    repeated = true;
    return std::move(*this);
}

ArgRule ArgRule::orNone() && {
    optional = true;
    return std::move(*this);
}

namespace {

std::string joined(const std::vector<std::string>& words, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += words[i];
    }
    return out;
}

// A choice shows its words in place of its name, so STORE appears as plain|secure; an optional
// argument N appears as [N] and a repeated one as N...
std::string argUsage(const ArgRule& arg) {
    std::string text = arg.kind == ArgKind::Choice ? joined(arg.choices, "|") : arg.name;
    if (arg.repeated) {
        text += "...";
    }
    return arg.optional ? "[" + text + "]" : text;
}

// A bound as a message shows it: whole numbers in full (10000000, not 1e+07), others as the
// shortest decimal that reads back the same, without an exponent for small ones (0.0001, not
// 1e-04).
std::string formatReal(double value) {
    char buffer[32];
    // The 1e15 limit keeps the fixed form to 15 digits and a sign, well inside the buffer; 1e300
    // written that way would need 301 characters.
    const bool whole = std::abs(value) < 1e15 && value == std::trunc(value);
    char* const end = whole ? compat::writeFixed(buffer, buffer + sizeof buffer, value, 0)
                            : compat::writeShortest(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

// '\r' counts as a space, so lines ending in "\r\n" parse the same as those ending in "\n". '\n'
// is absent because parseScript has already cut the text there.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::optional<double> readDecimal(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto result = compat::readFloat(text.data(), end, value);
    // The whole text must be used up, so 12abc is refused rather than read as 12; infinities and
    // NaN are refused too.
    if (result.ec != std::errc{} || result.ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// A decimal such as 0.25 or 1e-3, or a fraction such as 1/60.
std::optional<double> readReal(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        return readDecimal(text);
    }
    // Only the first slash splits, so in 1/2/3 the denominator is "2/3", which is not a decimal,
    // and the word is refused.
    const auto numerator = readDecimal(text.substr(0, slash));
    const auto denominator = readDecimal(text.substr(slash + 1));
    if (!numerator || !denominator || *denominator == 0) {
        return std::nullopt;
    }
    const double value = *numerator / *denominator;
    // Two finite numbers can still overflow when divided, as 1e300/1e-300 does.
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// std::from_chars takes a minus sign but no plus sign or leading space, and reports a value beyond
// 64 bits as an error, so all of those give nullopt.
std::optional<std::int64_t> readInteger(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc{} || result.ptr != end) {
        return std::nullopt;
    }
    return value;
}

// Checks one word against its argument; the error text when it does not fit.
std::variant<ArgValue, std::string> readArg(const CommandDef& command, const ArgRule& arg,
                                            std::string_view word) {
    // Built only for a word that does not fit.
    const auto mustBe = [&](const std::string& what) {
        return command.name + ": " + arg.name + " must be " + what + ", got " + quoted(word);
    };
    switch (arg.kind) {
    case ArgKind::Integer: {
        const auto value = readInteger(word);
        if (!value || *value < arg.intMin || *value > arg.intMax) {
            return mustBe("a whole number from " + std::to_string(arg.intMin) + " to " +
                          std::to_string(arg.intMax));
        }
        return ArgValue{*value};
    }
    case ArgKind::Real: {
        const auto value = readReal(word);
        if (!value || *value < arg.min || *value > arg.max) {
            return mustBe("a number from " + formatReal(arg.min) + " to " + formatReal(arg.max));
        }
        return ArgValue{*value};
    }
    case ArgKind::Moment: {
        // Without the '@' the word counts as unreadable, so 7.5 gets the same message as a number
        // out of range. The value is stored as a plain double, and fractions work here too: @1/2
        // gives 0.5.
        const auto value = word.starts_with('@') ? readReal(word.substr(1)) : std::nullopt;
        if (!value || *value < arg.min || *value > arg.max) {
            return mustBe("'@' and a number of milliseconds from " + formatReal(arg.min) + " to " +
                          formatReal(arg.max));
        }
        return ArgValue{*value};
    }
    case ArgKind::Choice:
        // The comparison is exact, case included.
        for (const std::string& choice : arg.choices) {
            if (word == choice) {
                return ArgValue{choice};
            }
        }
        return mustBe("one of " + joined(arg.choices, ", "));
    case ArgKind::Word:
        return ArgValue{std::string(word)};
    }
    return std::string("unreachable");
}

// How many of `words` the command name spells (names are one word or two, separated by one
// space); 0 when it does not match. `family` says whether the name's first word is words[0].
std::size_t nameMatch(std::string_view name, const std::vector<std::string_view>& words,
                      bool& family) {
    // `words` must not be empty; parseLine returns before this for a blank line.
    const std::string_view first = words[0];
    // The name must end or have a space right after the first word; otherwise "pre" would count as
    // the family of "pref get".
    family = name.starts_with(first) && (name.size() == first.size() || name[first.size()] == ' ');
    if (!family) {
        return 0;
    }
    if (name.size() == first.size()) {
        return 1;
    }
    const std::string_view rest = name.substr(first.size() + 1);
    // For the name "pref get", the words "pref get KEY" give 2, while "pref" alone gives 0 with
    // `family` still true.
    return words.size() > 1 && rest == words[1] ? 2 : 0;
}

// The words of one line, comments removed.
std::vector<std::string_view> splitWords(std::string_view text) {
    // The words are views into `text`, so they are valid only while its storage is.
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i])) {
            ++i;
        }
        // Tested only where a word would start, so a#b is one word while "a #b" ends after a.
        if (i == text.size() || text[i] == '#') {
            break;
        }
        const std::size_t start = i;
        while (i < text.size() && !isSpace(text[i])) {
            ++i;
        }
        words.push_back(text.substr(start, i - start));
    }
    return words;
}

} // namespace

std::string CommandDef::usage() const {
    std::string text = name;
    for (const ArgRule& arg : args) {
        text += ' ';
        text += argUsage(arg);
    }
    return text;
}

std::string quoted(std::string_view word) {
    std::string out = "'";
    for (const char c : word) {
        // As a plain char, a byte of 0x80 or more may be negative and would print with extra
        // leading f digits; unsigned, it gives two digits, such as \xc3.
        const auto byte = static_cast<unsigned char>(c);
        // Quotes and backslashes are escaped as well, so the closing quote and the escapes cannot
        // be confused with the word's own characters.
        if (byte < 0x20 || byte >= 0x7f || c == '\'' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

LineResult parseLine(const CommandTable& table, std::string_view text, int line) {
    const std::vector<std::string_view> words = splitWords(text);
    if (words.empty()) {
        return std::monostate{};
    }

    // The longest command name that the first words spell.
    std::size_t best = table.size();
    // The comparison below is strict, so a two-word name beats a one-word name wherever they stand
    // in the table, and the first of two equal names wins. If nothing matches, `best` stays at
    // table.size().
    std::size_t bestLength = 0;
    for (std::size_t c = 0; c < table.size(); ++c) {
        bool inFamily = false;
        const std::size_t length = nameMatch(table[c].name, words, inFamily);
        if (length > bestLength) {
            best = c;
            bestLength = length;
        }
    }
    if (best == table.size()) {
        std::vector<std::string> family; // commands whose first word matches, for the message
        for (const CommandDef& entry : table) {
            bool inFamily = false;
            // The returned length is ignored; this pass needs just the family flag.
            nameMatch(entry.name, words, inFamily);
            if (inFamily) {
                family.push_back(entry.name);
            }
        }
        if (family.empty()) {
            return ScriptError{line, "unknown command " + quoted(words[0]) + " (try 'help')"};
        }
        if (words.size() == 1) {
            return ScriptError{line, quoted(words[0]) + " needs a second word; expected one of: " +
                                         joined(family, ", ")};
        }
        return ScriptError{line, "unknown command " +
                                     quoted(std::string(words[0]) + " " + std::string(words[1])) +
                                     "; expected one of: " + joined(family, ", ")};
    }

    const CommandDef& command = table[best];
    // Cannot wrap below zero, since a name matches no more words than the line has.
    const std::size_t given = words.size() - bestLength;
    const std::size_t wanted = command.args.size();
    const bool variadic = !command.args.empty() && command.args.back().repeated;
    const bool optional = !command.args.empty() && command.args.back().optional;
    // The last argument may be missing when it is repeated or optional: with two rules the least
    // is one.
    const std::size_t least = variadic || optional ? wanted - 1 : wanted;
    if (given < least || (!variadic && given > wanted)) {
        // Too many words for an optional argument are reported against the upper count ("at most 2
        // arguments"), too few against the lower.
        const std::size_t shown = optional && given > wanted ? wanted : least;
        const std::string count = std::to_string(shown) + (shown == 1 ? " argument" : " arguments");
        const char* bound = variadic   ? "at least "
                            : optional ? (given > wanted ? "at most " : "at least ")
                                       : "";
        return ScriptError{line, command.name + " takes " + bound + count + ", got " +
                                     std::to_string(given) + " (usage: " + command.usage() + ")"};
    }

    ParsedCommand parsed;
    parsed.line = line;
    parsed.command = best;
    for (std::size_t i = 0; i < given; ++i) {
        // Extra words reuse the last rule: with two rules and four words the indexes are 0, 1, 1,
        // 1. With no rules the count check has let no words through, so wanted - 1 is not reached.
        const ArgRule& arg = command.args[i < wanted ? i : wanted - 1];
        auto value = readArg(command, arg, words[bestLength + i]);
        if (auto* problem = std::get_if<std::string>(&value)) {
            return ScriptError{line, *problem + " (usage: " + command.usage() + ")"};
        }
        // An omitted optional argument adds no placeholder, so `args` can be shorter than the
        // command's rules.
        parsed.args.push_back(std::move(std::get<ArgValue>(value)));
    }
    return parsed;
}

ParsedScript parseScript(const CommandTable& table, std::string_view text) {
    ParsedScript script;
    int line = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        // Counted before parsing, so blank and comment lines keep the numbers in errors in step
        // with the text.
        ++line;
        LineResult result = parseLine(table, text.substr(start, end - start), line);
        if (auto* error = std::get_if<ScriptError>(&result)) {
            // Commands read before the bad line stay in the result, so a caller must look at
            // `error` before treating the script as complete.
            script.error = std::move(*error);
            return script;
        }
        if (auto* command = std::get_if<ParsedCommand>(&result)) {
            script.commands.push_back(std::move(*command));
        }
        // Steps over the newline; after a last line without one this passes text.size() and ends
        // the loop, and a final newline adds no empty line.
        start = end + 1;
    }
    return script;
}

} // namespace zelk::console
