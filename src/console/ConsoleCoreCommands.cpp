// Commands that step the frame loop and give input, the way a player or the OS would.

#include "console/Console.h"
#include "console/ConsoleCommands.h"
#include "console/ConsolePointers.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "frontend/FrameDriver.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zelk::console {

namespace {

// Up to six significant digits: enough to recognise the number the script gave.
std::string formatNumber(double value) {
    // Six digits with sign and exponent fit well within 32 bytes; 1/60 becomes "0.0166667".
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Joins the actions for click's error message: two of them give "a, b", and an empty list gives
// "none" so the message still reads as a sentence.
std::string clickableList(const engine::UiSystem& ui) {
    std::string list;
    for (const std::string& action : ui.clickableActions()) {
        list += list.empty() ? "" : ", ";
        list += action;
    }
    return list.empty() ? "none" : list;
}

void runSeconds(Console& console, const CommandArgs& args) {
    const std::int64_t frames = framesFor(args.real(0), console.frameLength());
    // The argument range alone does not bound the count: 10,000,000 s at 1/60 is 600 million
    // frames and passes, while at 0.0001 s it is about 100 billion and is refused. The test comes
    // before any frame is run, so a refused command leaves the game where it was.
    if (frames > maxFramesPerCommand) {
        throw CommandError("seconds: " + formatNumber(args.real(0)) + " s at a frame length of " +
                           formatNumber(console.frameLength()) + " s is more than " +
                           std::to_string(maxFramesPerCommand) +
                           " frames (use a longer frame-length or fewer seconds)");
    }
    console.runFrames(frames);
}

// `@MS`: made MS milliseconds into the next frame's stretch of real time, so it acts in the
// fixed step that moment falls in; without it, in the next frame's input phase.
engine::EventTime pressMoment(const CommandArgs& args) {
    // The moment is optional in the table, so an empty argument list means the script gave none
    // and the default event time is used.
    if (args.size() == 0) {
        return {};
    }
    // Milliseconds become whole microseconds, rounded to nearest: @12.5 gives 12500.
    return engine::EventTime::at(static_cast<std::int64_t>(std::llround(args.real(0) * 1000)));
}

// A press that hits no control stops the script, so that a replay cannot run on without the input
// it asked for.
void press(Console& console, const CommandArgs& args) {
    if (!console.world().ui().pressHoldControl(holdPointer, pressMoment(args))) {
        throw CommandError("press: no hold control is shown and uncovered");
    }
}

void release(Console& console, const CommandArgs& args) {
    // Uses the same pointer as press, so it lifts the press made there. Unlike press, it raises no
    // error here when nothing is held.
    console.world().ui().releaseHoldControl(holdPointer, pressMoment(args));
}

// The latest moment of a frame: the longest frame the engine runs.
constexpr double latestMomentMs = static_cast<double>(engine::World::maxFrameMicros) / 1000;

void click(Console& console, const CommandArgs& args) {
    engine::UiSystem& ui = console.world().ui();
    // The list in the error is built after the click was refused, so it shows what the script
    // could have clicked at that point.
    if (!ui.clickAction(args.word(0))) {
        throw CommandError("click: no shown, uncovered, on-screen button with action " +
                           console::quoted(args.word(0)) + " (clickable now: " + clickableList(ui) +
                           ")");
    }
}

void tap(Console& console, const CommandArgs& args) {
    const auto x = static_cast<float>(args.real(0));
    const auto y = static_cast<float>(args.real(1));
    engine::UiSystem& ui = console.world().ui();
    // Down and up are given at the same point with no frame run between them; the table has
    // already limited X and Y to the reference resolution.
    ui.pointerDown(engine::UiSystem::consolePointer, x, y);
    ui.pointerUp(engine::UiSystem::consolePointer, x, y);
}

void reload(Console& console, const CommandArgs&) {
    engine::World& world = console.world();
    // Tested before anything is changed, so a refused reload leaves the time scale alone.
    if (world.sceneName().empty()) {
        throw CommandError("reload: no scene is loaded");
    }
    // A reload asked for in a menu finds the scale at 0.0001; setting it to 1 first lets the new
    // scene run at full speed.
    world.time().timeScale = 1;
    world.loadScene(world.sceneName());
}

void screenshot(Console& console, const CommandArgs& args) {
    std::string error;
    // The driver reports failure through its return value and the reason through `error`, which
    // becomes the script's error message.
    if (!console.driver().screenshot(args.word(0), error)) {
        throw CommandError("screenshot: " + error);
    }
}

void help(Console& console, const CommandArgs&) {
    // Reads the table when it runs, so commands registered by other subsystems are listed too, in
    // the order they were added.
    for (const CommandDef& def : console.commands()) {
        console.printText(def.usage() + "  -  " + def.help);
    }
}

// One command of the table: what the script reader checks, and what it does.
struct CoreCommand {
    const char* name;
    std::vector<ArgRule> args;
    const char* help;
    // A plain function pointer takes both the named functions above and lambdas without captures;
    // a command that needs state gets it through the console.
    void (*run)(Console& console, const CommandArgs& args);
};

} // namespace

void addCoreCommands(Console& console) {
    const CoreCommand commands[] = {
        {"frames",
         {ArgRule::integer("N", 0, maxFramesPerCommand)},
         "run N frames of the frame loop",
         [](Console& c, const CommandArgs& args) { c.runFrames(args.integer(0)); }},
        {"seconds",
         {ArgRule::real("S", 0, 10'000'000)},
         "run frames until S seconds of real time have passed",
         runSeconds},
        {"frame-length",
         {ArgRule::real("S", minFrameLength, maxFrameLength)},
         "real length of each following frame in seconds, e.g. 0.02 or 1/30 (default 1/60)",
         [](Console& c, const CommandArgs& args) {
             // The new length holds for later commands as well, and `seconds` uses it to work out
             // its frame count.
             c.setFrameLength(static_cast<float>(args.real(0)));
         }},
        {"press",
         {ArgRule::moment("@MS", 0, latestMomentMs).orNone()},
         "press the in-run hold control, through UI hit testing; @MS: made MS ms into the next "
         "frame, so it acts in the fixed step that moment falls in",
         press},
        {"release",
         {ArgRule::moment("@MS", 0, latestMomentMs).orNone()},
         "release the hold control; @MS: made MS ms into the next frame",
         release},
        {"click",
         {ArgRule::word("NAME")},
         "click the shown, uncovered, on-screen button whose action is NAME (next frame)",
         click},
        {"tap",
         {ArgRule::real("X", 0, engine::referenceWidth),
          ArgRule::real("Y", 0, engine::referenceHeight)},
         "a pointer press and release at X Y of the 1080 x 1920 reference resolution (next frame)",
         tap},
        {"reload", {}, "reload the scene as the restart does (time scale back to 1)", reload},
        {"app",
         {ArgRule::choice("STATE", {"pause", "resume"})},
         "the app goes to the background (pause) or comes back (resume)",
         [](Console& c, const CommandArgs& args) { c.world().appPause(args.word(0) == "pause"); }},
        {"log",
         {},
         "print the engine log lines written since the last log",
         [](Console& c, const CommandArgs&) {
             c.print(nlohmann::json(c.world().log().takeNew()));
         }},
        {"screenshot",
         {ArgRule::word("FILE")},
         "write a PNG of the window as drawn (needs the window)",
         screenshot},
        {"quit",
         {},
         "stop the script here",
         [](Console& c, const CommandArgs&) { c.requestQuit(); }},
        {"help", {}, "list the commands", help},
    };
    for (const CoreCommand& command : commands) {
        // The array is local to this function, so the name, argument rules and help are copied
        // into the console's table and the function pointer is captured by value. The console is
        // captured by reference, which holds because the handler is stored in that same console
        // and the console cannot be copied.
        console.addCommand(
            command.name, command.args, command.help,
            [&console, run = command.run](const CommandArgs& args) { run(console, args); });
    }
}

} // namespace zelk::console
