/*
 * Connects a run recorder and a ghost to the console. Both functions only register lambdas, which
 * do their work later, when a command, a dump or a frame calls them. These hold references, so the
 * recorder, the ghost and the console must outlive every such call.
 */
#include "app/ReplayCommands.h"

#include "app/GhostRun.h"
#include "console/Console.h"
#include "console/dumps/JsonValues.h"
#include "replay/RunRecorder.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace zelk {

void addReplayCommands(console::Console& console, const replay::RunRecorder& recorder) {
    console.addCommand("replay save", {console::ArgRule::word("FILE")},
                       "write the last finished run of this launch (or the run so far) as a replay",
                       [&recorder](const console::CommandArgs& args) {
                           const std::string path(args.word(0));
                           const std::vector<std::uint8_t> bytes = recorder.lastFinishedOrSoFar();
                           std::ofstream out(path, std::ios::binary | std::ios::trunc);
                           out.write(reinterpret_cast<const char*>(bytes.data()),
                                     static_cast<std::streamsize>(bytes.size()));
                           // Closing writes out what is still buffered, so a disk that fills up
                           // late is caught by the test below, as is a path that could not be
                           // opened.
                           out.close();
                           if (!out) {
                               throw console::CommandError("replay save: cannot write " + path);
                           }
                       });
}

void addGhostCommands(console::Console& console, GhostRun& ghost) {
    console.addBeforeFrame([&console, &ghost] { ghost.follow(console.world()); });
    console.addDump("ghost", [&ghost] {
        engine::Vec3 at;
        // When there is no pose, `at` is not read and the dump leaves out the position key.
        if (!ghost.pose(at)) {
            return nlohmann::json{{"shown", false}};
        }
        return nlohmann::json{{"shown", true}, {"position", dumps::jsonVec3(at)}};
    });
}

} // namespace zelk
