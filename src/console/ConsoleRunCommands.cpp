// The run's console commands: its dumps and the trigger probe, and the player's and
// generator's fields as parts of `dump hash`.

#include "console/Console.h"
#include "console/ConsoleCommands.h"
#include "console/dumps/RunDumps.h"

#include <nlohmann/json.hpp>

namespace zelk::console {

// The world is fetched once here and the lambdas keep a reference to it, so it must live for as
// long as the console can call them.
void addRunCommands(Console& console) {
    engine::World& world = console.world();
    console.addDump("player", [&world] { return dumps::dumpPlayer(world); });
    console.addDump("generator", [&world] { return dumps::dumpGenerator(world); });
    console.addDump("platforms", [&world] { return dumps::dumpPlatforms(world); });
    console.addDump("camera", [&world] { return dumps::dumpCamera(world); });
    console.addDump("run", [&world] { return dumps::dumpRun(world); });
    // The generator's hash part is built by the same function as its dump, so a field added to
    // that dump also changes the hash; the player has a separate function for each.
    console.addHashPart("player", [&world] { return dumps::dumpPlayerState(world); });
    console.addHashPart("generator", [&world] { return dumps::dumpGenerator(world); });

    console.addCommand(
        "trigger", {ArgRule::choice("WHICH", {"enter", "exit"}), ArgRule::word("TAG")},
        "the cube enters or leaves a volume tagged TAG, as a contact would",
        [&world](const CommandArgs& args) {
            // The choice rule has already refused other words, so what is not "enter" here is
            // "exit".
            if (!dumps::triggerContact(world, args.word(1), args.word(0) == "enter")) {
                throw CommandError("trigger: there is no cube in this scene");
            }
        });
}

} // namespace zelk::console
