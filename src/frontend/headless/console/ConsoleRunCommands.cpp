// The run's console commands: its dumps, the trigger probe and the autoplay switch, and the
// player's and generator's fields as parts of `dump hash`.

#include "frontend/headless/autoplay/Autoplay.h"
#include "frontend/headless/console/Console.h"
#include "frontend/headless/console/ConsoleCommands.h"
#include "frontend/headless/dumps/RunDumps.h"

namespace zelk {

using script::ArgSpec;

// The lambdas hold references to the world and to autoplay, so both must outlive the console's use
// of them.
void addRunCommands(Console& console, Autoplay& autoplay) {
    engine::World& world = console.world();
    console.addDump("player", [&world] { return dumpPlayer(world); });
    console.addDump("generator", [&world] { return dumpGenerator(world); });
    console.addDump("platforms", [&world] { return dumpPlatforms(world); });
    console.addDump("camera", [&world] { return dumpCamera(world); });
    console.addDump("run", [&world] { return dumpRun(world); });
    // The hash parts call the same functions as the dumps of those names, so a field added to
    // either dump also changes what is hashed.
    console.addHashPart("player", [&world] { return dumpPlayer(world); });
    console.addHashPart("generator", [&world] { return dumpGenerator(world); });

    console.addCommand("trigger",
                       {ArgSpec::choice("WHICH", {"enter", "exit"}), ArgSpec::word("TAG")},
                       "the cube enters or leaves a volume tagged TAG, as a contact would",
                       [&world](const CommandArgs& args) {
                           // The words arrive in command order but are passed swapped: "trigger
                           // enter X" calls triggerContact with X and true. A false result becomes
                           // a command error.
                           if (!triggerContact(world, args.word(1), args.word(0) == "enter")) {
                               throw CommandError("trigger: there is no cube in this scene");
                           }
                       });
    console.addCommand(
        "autoplay", {ArgSpec::choice("STATE", {"on", "off"})},
        "the built-in player plays (on) or lets go (off)",
        [&autoplay](const CommandArgs& args) { autoplay.setEnabled(args.word(0) == "on"); });
    // The hook is registered once, whether autoplay is on or off; the command above only flips the
    // state kept in Autoplay.
    console.addBeforeFrame([&autoplay] { autoplay.beforeFrame(); });
}

} // namespace zelk
