/*
 * Runs a script line by line: a line is parsed against the command table, and the handler found
 * steps the game through the frame driver or prints its state. Registration grows the table and
 * the handlers in step, so one index serves both, and adds dump names to the choices the parser
 * accepts. `dump` therefore has to be registered before the first dump is added. A closed driver
 * ends the frame loop and then the script.
 */
#include "console/Console.h"

#include "console/ConsoleCommands.h"
#include "console/ScriptLines.h"
#include "frontend/FrameDriver.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>

namespace zelk::console {

Console::Console(engine::World& world, GameContext& context, FrameDriver& driver, std::ostream& out)
    : world_(world), context_(context), driver_(driver), out_(out) {
    // The choices start empty and addDump fills them; the handler searches the dumps when it runs,
    // so ones added after construction are found too.
    addCommand("dump", {ArgRule::choice("WHAT", {})}, "print one line of JSON about WHAT",
               [this](const CommandArgs& args) {
                   for (const auto& [what, source] : dumps_) {
                       if (what == args.word(0)) {
                           print(source());
                           return;
                       }
                   }
               });
    // Kept as an index because the table may reallocate as commands are added; addDump needs it,
    // so it is set before the state dumps register.
    dumpCommand_ = table_.size() - 1;
    addCoreCommands(*this);
    addStateDumps(*this);
    addPreferenceCommands(*this);
}

void Console::addCommand(std::string name, std::vector<ArgRule> args, std::string help,
                         Handler handler) {
    for (const CommandDef& existing : table_) {
        if (existing.name == name) {
            throw std::logic_error("console command registered twice: " + name);
        }
    }
    // Both vectors are appended together, since execute uses a command's table position to pick
    // its handler.
    table_.push_back({std::move(name), std::move(args), std::move(help)});
    handlers_.push_back(std::move(handler));
}

void Console::addDump(std::string what, JsonSource source) {
    std::vector<std::string>& choices = table_[dumpCommand_].args[0].choices;
    for (const std::string& existing : choices) {
        if (existing == what) {
            throw std::logic_error("console dump registered twice: " + what);
        }
    }
    // Copied here and moved on the next line; swapping the two would register an empty choice.
    choices.push_back(what);
    dumps_.emplace_back(std::move(what), std::move(source));
}

void Console::addHashPart(std::string name, JsonSource source) {
    hashParts_.emplace_back(std::move(name), std::move(source));
}

void Console::addBeforeFrame(std::function<void()> hook) {
    beforeFrame_.push_back(std::move(hook));
}

int Console::run(std::istream& script, std::string_view name, std::ostream& err) {
    std::string text;
    int line = 0;
    while (!quit_) {
        const LineRead read = readScriptLine(script, text);
        if (read == LineRead::End) {
            break;
        }
        ++line;
        if (read == LineRead::TooLong) {
            err << name << ':' << line << ": the line is longer than " << maxScriptLineBytes
                << " bytes (it begins " << quoted(std::string_view(text).substr(0, 32)) << "...)\n";
            return 2;
        }
        if (read == LineRead::Failed) {
            err << name << ':' << line << ": cannot read the script to its end (a read error)\n";
            return 2;
        }
        LineResult result = parseLine(table_, text, line);
        if (const auto* error = std::get_if<ScriptError>(&result)) {
            err << name << ':' << error->line << ": " << error->message << '\n';
            return 2;
        }
        if (const auto* command = std::get_if<ParsedCommand>(&result)) {
            try {
                execute(*command);
            } catch (const CommandError& error) {
                err << name << ':' << line << ": " << error.what() << '\n';
                return 2;
            }
        }
        // Tested after the line has run; a closed driver ends the script with 0, not with an
        // error.
        if (!driver_.open()) {
            break;
        }
    }
    return 0;
}

void Console::execute(const ParsedCommand& command) {
    handlers_.at(command.command)(CommandArgs(command.args));
}

void Console::print(const nlohmann::json& value) {
    // Names and keys come from scripts too: replace bytes that are not UTF-8 rather than fail.
    out_ << value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
}

void Console::printText(std::string_view text) {
    out_ << text << std::endl;
}

void Console::runFrames(std::int64_t count) {
    // The driver is asked before the hooks, so no hook runs for a frame that will not follow.
    for (std::int64_t i = 0; i < count && driver_.open(); ++i) {
        for (const auto& hook : beforeFrame_) {
            hook();
        }
        driver_.runFrame(frameLength_);
    }
}

void Console::runFor(double realSeconds) {
    runFrames(framesFor(realSeconds, frameLength_));
}

std::int64_t framesFor(double seconds, float frameLength) {
    // Written as negated comparisons so that NaN also gives 0.
    if (!(seconds > 0) || !(frameLength > 0)) {
        return 0;
    }
    const double ratio = seconds / static_cast<double>(frameLength);
    // Beyond this the conversion to an integer would be undefined.
    constexpr double largest = 9.0e18;
    if (!(ratio < largest)) {
        return static_cast<std::int64_t>(largest);
    }
    const double whole = std::round(ratio);
    // At 0.02f, slightly below 0.02, 1 s gives a ratio of about 50.000001; rounding up would run
    // 51 frames, but the tolerance of 0.00005 accepts 50.
    if (std::abs(ratio - whole) <= 1e-6 * std::max(1.0, ratio)) {
        return static_cast<std::int64_t>(whole);
    }
    // A part of a frame counts as a whole one: 0.05 s at 0.02 s is 2.5, so 3 frames.
    return static_cast<std::int64_t>(std::ceil(ratio));
}

} // namespace zelk::console
