// Commands that step the frame loop and give input, the way a player or the OS would.

#include "engine/Ui.h"
#include "engine/World.h"
#include "frontend/FrameDriver.h"
#include "frontend/headless/console/Console.h"
#include "frontend/headless/console/ConsoleCommands.h"
#include "frontend/headless/console/ConsolePointers.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zelk::console {

namespace {

// Used in the error text of a failed click, so that a script's writer sees which names would have
// worked at that moment.
std::string clickableList(const engine::UiSystem& ui) {
    std::string list;
    for (const std::string& action : ui.clickableActions()) {
        list += list.empty() ? "" : ", ";
        list += action;
    }
    return list.empty() ? "none" : list;
}

// frame-length accepts 0, and framesFor answers 0 frames for it, so without this test the command
// would silently do nothing. `seconds 0` is still accepted and runs no frame.
void runSeconds(Console& console, const CommandArgs& args) {
    if (console.frameLength() <= 0 && args.real(0) > 0) {
        throw CommandError("seconds: the frame length is 0, so no time would pass "
                           "(set one with frame-length)");
    }
    console.runFor(args.real(0));
}

// Holds on holdPointer rather than on the pointer of clicks and taps, so a script can click during
// a hold without ending it. The hold lasts over the following frames until `release` names the
// same pointer.
void press(Console& console, const CommandArgs&) {
    if (!console.world().ui().pressHoldControl(holdPointer)) {
        throw CommandError("press: no hold control is shown and uncovered");
    }
}

void click(Console& console, const CommandArgs& args) {
    engine::UiSystem& ui = console.world().ui();
    // A refused click stops the script at this line, so a script never runs on in a screen other
    // than the one it expected.
    if (!ui.clickAction(args.word(0))) {
        throw CommandError("click: no shown, uncovered button with action " +
                           console::quoted(args.word(0)) + " (clickable now: " + clickableList(ui) +
                           ")");
    }
}

void tap(Console& console, const CommandArgs& args) {
    const auto x = static_cast<float>(args.real(0));
    const auto y = static_cast<float>(args.real(1));
    engine::UiSystem& ui = console.world().ui();
    // Down and up are both given at the same point with no frame run between them. Unlike click,
    // nothing is reported when no control lies there.
    ui.pointerDown(engine::UiSystem::consolePointer, x, y);
    ui.pointerUp(engine::UiSystem::consolePointer, x, y);
}

void reload(Console& console, const CommandArgs&) {
    engine::World& world = console.world();
    if (world.sceneName().empty()) {
        throw CommandError("reload: no scene is loaded");
    }
    // The time scale belongs to the world's clock, and a menu may have left it near zero. It is
    // set before the load so that the reloaded scene does not start almost at a standstill.
    world.time().timeScale = 1;
    world.loadScene(world.sceneName());
}

void screenshot(Console& console, const CommandArgs& args) {
    std::string error;
    // The driver fills in the reason when it returns false, and that text becomes the script's
    // error.
    if (!console.driver().screenshot(args.word(0), error)) {
        throw CommandError("screenshot: " + error);
    }
}

void help(Console& console, const CommandArgs&) {
    // Reads the console's live table, so commands that other subsystems registered are listed as
    // well, in the order of registration.
    for (const CommandDef& def : console.commands()) {
        console.printText(def.usage() + "  -  " + def.help);
    }
}

// One command of the table: what the script reader checks, and what it does.
struct CoreCommand {
    const char* name;
    std::vector<ArgRule> args;
    const char* help;
    // A plain function pointer, so the lambdas in the table below cannot capture anything and get
    // the console as an argument instead.
    void (*run)(Console& console, const CommandArgs& args);
};

} // namespace

void addCoreCommands(Console& console) {
    const CoreCommand commands[] = {
        {"frames",
         {ArgRule::integer("N", 0, 1'000'000'000)},
         "run N frames of the frame loop",
         [](Console& c, const CommandArgs& args) { c.runFrames(args.integer(0)); }},
        {"seconds",
         {ArgRule::real("S", 0, 10'000'000)},
         "run frames until S seconds of real time have passed",
         runSeconds},
        {"frame-length",
         {ArgRule::real("S", 0, 10)},
         "real length of each following frame in seconds, e.g. 0.02 or 1/30 (default 1/60)",
         [](Console& c, const CommandArgs& args) {
             // The script's double is narrowed to float here, the type the frame driver takes.
             // framesFor allows for the rounding this brings.
             c.setFrameLength(static_cast<float>(args.real(0)));
         }},
        {"press", {}, "press the in-run hold control, through UI hit testing", press},
        {"release",
         {},
         "release the hold control",
         [](Console& c, const CommandArgs&) { c.world().ui().releaseHoldControl(holdPointer); }},
        {"click",
         {ArgRule::word("NAME")},
         "click the shown, uncovered button whose action is NAME (next frame)",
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
             // Made into one JSON value first, so however many log lines there are, they take up a
             // single line of output.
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
    // The array lives only until this function returns, so the handler copies the function pointer
    // and addCommand gets its own name, arguments and help. The console is captured by reference,
    // which holds because the console itself owns the handlers.
    for (const CoreCommand& command : commands) {
        console.addCommand(
            command.name, command.args, command.help,
            [&console, run = command.run](const CommandArgs& args) { run(console, args); });
    }
}

} // namespace zelk::console
