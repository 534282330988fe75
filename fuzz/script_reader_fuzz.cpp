// Fuzzes the console's script reader with the console's real command table: any bytes must
// give commands whose arguments fit their rules, or one error with a line inside the text.
// The same bytes read as a stream, line by line under a small limit, must give lines within
// it and end.

#include "console/Console.h"
#include "console/ScriptLines.h"
#include "console/ScriptReader.h"
#include "engine/World.h"
#include "frontend/headless/HeadlessFrameDriver.h"
#include "game/scene/GameContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace {

// The objects are built once, on the first input, and live until the process exits, so the
// returned reference stays good across inputs.
const zelk::console::CommandTable& consoleTable() {
    static engine::World world;
    static zelk::GameContext context;
    static zelk::headless::HeadlessFrameDriver driver(world);
    static std::ostringstream out;
    static zelk::console::Console console(world, context, driver, out);
    return console.commands();
}

// Unlike assert, this still stops the run when NDEBUG is defined.
void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void checkArgs(const zelk::console::CommandDef& def, const zelk::console::ParsedCommand& parsed) {
    using zelk::console::ArgKind;
    for (std::size_t i = 0; i < parsed.args.size(); ++i) {
        check(!def.args.empty());
        // The last definition also covers any further arguments: with two definitions, arguments
        // 0, 1, 2 and 3 use 0, 1, 1 and 1. The check above keeps size() - 1 from wrapping on an
        // empty list.
        const auto& arg = def.args[std::min(i, def.args.size() - 1)];
        const auto& value = parsed.args[i];
        switch (arg.kind) {
        case ArgKind::Integer: {
            // A value of the wrong type makes std::get throw, which nothing here catches, so that
            // ends the run too.
            const auto n = std::get<std::int64_t>(value);
            check(n >= arg.intMin && n <= arg.intMax);
            break;
        }
        case ArgKind::Real: {
            const double x = std::get<double>(value);
            // isfinite matters where a bound is itself infinite, as the comparisons alone would
            // let infinity through.
            check(std::isfinite(x) && x >= arg.min && x <= arg.max);
            break;
        }
        case ArgKind::Choice:
        case ArgKind::Word:
            check(!std::get<std::string>(value).empty());
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& table = consoleTable();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const zelk::console::ParsedScript script = zelk::console::parseScript(table, text);

    int lines = 0;
    for (char c : text) {
        lines += c == '\n';
    }
    // Counts a last line that has no newline: "a\nb" gives 2, "a\n" gives 1 and empty text 0.
    lines += !text.empty() && text.back() != '\n';

    int previous = 0;
    for (const auto& command : script.commands) {
        // Lines count from 1 and must strictly rise, so no line yields two commands.
        check(command.line > previous && command.line <= lines);
        check(command.command < table.size());
        checkArgs(table[command.command], command);
        previous = command.line;
    }
    if (script.error) {
        // The error must lie after the last command kept.
        check(script.error->line > previous && script.error->line <= lines);
        check(!script.error->message.empty());
    }

    constexpr std::size_t limit = 64;
    std::istringstream stream{std::string(text)};
    std::string line;
    int read = 0;
    for (zelk::console::LineRead result;
         (result = zelk::console::readScriptLine(stream, line, limit)) !=
         zelk::console::LineRead::End;) {
        check(result != zelk::console::LineRead::Failed && line.size() <= limit);
        // Also bounds the loop: a reader that never reported End would soon exceed the line count.
        check(++read <= lines);
        if (result == zelk::console::LineRead::TooLong) {
            // An overlong line leaves exactly its first 64 bytes' worth of room filled, and
            // reading stops there.
            check(line.size() == limit);
            break;
        }
    }
    return 0;
}
