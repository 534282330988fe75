// Commands that step the frame loop and give input, the way a player or the OS would.

#include "engine/Ui.h"
#include "engine/World.h"
#include "frontend/FrameDriver.h"
#include "frontend/headless/console/Console.h"
#include "frontend/headless/console/ConsoleCommands.h"
#include "frontend/headless/console/ConsolePointers.h"

#include <nlohmann/json.hpp>
#include <string>

namespace zelk::console {

namespace {

std::string clickableList(const engine::UiSystem& ui) {
    std::string list;
    for (const std::string& action : ui.clickableActions()) {
        list += list.empty() ? "" : ", ";
        list += action;
    }
    return list.empty() ? "none" : list;
}

} // namespace

void addCoreCommands(Console& console) {
    console.addCommand("frames", {ArgRule::integer("N", 0, 1'000'000'000)},
                       "run N frames of the frame loop",
                       [&console](const CommandArgs& args) { console.runFrames(args.integer(0)); });

    console.addCommand(
        "seconds", {ArgRule::real("S", 0, 10'000'000)},
        "run frames until S seconds of real time have passed", [&console](const CommandArgs& args) {
            if (console.frameLength() <= 0 && args.real(0) > 0) {
                throw CommandError("seconds: the frame length is 0, so no time would pass "
                                   "(set one with frame-length)");
            }
            console.runFor(args.real(0));
        });

    console.addCommand("frame-length", {ArgRule::real("S", 0, 10)},
                       "real length of each following frame in seconds, e.g. 0.02 or 1/30 "
                       "(default 1/60)",
                       [&console](const CommandArgs& args) {
                           console.setFrameLength(static_cast<float>(args.real(0)));
                       });

    console.addCommand("press", {}, "press the in-run hold control, through UI hit testing",
                       [&console](const CommandArgs&) {
                           if (!console.world().ui().pressHoldControl(holdPointer)) {
                               throw CommandError("press: no hold control is shown and uncovered");
                           }
                       });

    console.addCommand("release", {}, "release the hold control", [&console](const CommandArgs&) {
        console.world().ui().releaseHoldControl(holdPointer);
    });

    console.addCommand("click", {ArgRule::word("NAME")},
                       "click the shown, uncovered button whose action is NAME (next frame)",
                       [&console](const CommandArgs& args) {
                           engine::UiSystem& ui = console.world().ui();
                           if (!ui.clickAction(args.word(0))) {
                               throw CommandError("click: no shown, uncovered button with action " +
                                                  console::quoted(args.word(0)) +
                                                  " (clickable now: " + clickableList(ui) + ")");
                           }
                       });

    console.addCommand(
        "tap",
        {ArgRule::real("X", 0, engine::referenceWidth),
         ArgRule::real("Y", 0, engine::referenceHeight)},
        "a pointer press and release at X Y of the 1080 x 1920 reference resolution (next frame)",
        [&console](const CommandArgs& args) {
            const auto x = static_cast<float>(args.real(0));
            const auto y = static_cast<float>(args.real(1));
            engine::UiSystem& ui = console.world().ui();
            ui.pointerDown(engine::UiSystem::consolePointer, x, y);
            ui.pointerUp(engine::UiSystem::consolePointer, x, y);
        });

    console.addCommand("reload", {}, "reload the scene as the restart does (time scale back to 1)",
                       [&console](const CommandArgs&) {
                           engine::World& world = console.world();
                           if (world.sceneName().empty()) {
                               throw CommandError("reload: no scene is loaded");
                           }
                           world.time().timeScale = 1;
                           world.loadScene(world.sceneName());
                       });

    console.addCommand(
        "app", {ArgRule::choice("STATE", {"pause", "resume"})},
        "the app goes to the background (pause) or comes back (resume)",
        [&console](const CommandArgs& args) { console.world().appPause(args.word(0) == "pause"); });

    console.addCommand("log", {}, "print the engine log lines written since the last log",
                       [&console](const CommandArgs&) {
                           console.print(nlohmann::json(console.world().log().takeNew()));
                       });

    console.addCommand("screenshot", {ArgRule::word("FILE")},
                       "write a PNG of the window as drawn (needs the window)",
                       [&console](const CommandArgs& args) {
                           std::string error;
                           if (!console.driver().screenshot(args.word(0), error)) {
                               throw CommandError("screenshot: " + error);
                           }
                       });

    console.addCommand("quit", {}, "stop the script here",
                       [&console](const CommandArgs&) { console.requestQuit(); });

    console.addCommand("help", {}, "list the commands", [&console](const CommandArgs&) {
        for (const CommandDef& def : console.commands()) {
            console.printText(def.usage() + "  -  " + def.help);
        }
    });
}

} // namespace zelk::console
