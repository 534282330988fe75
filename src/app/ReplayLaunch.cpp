/*
 * Re-simulates one replay without a window and turns the outcome into output and an exit code. The
 * file's bytes are read once, then take one of two paths: verifying hands them to verifyReplay and
 * prints its findings as JSON, while plain playback decodes them, plays them in a ReplayWorld and
 * lets a console dump the end state. A fault the replay code reports on either path ends in the
 * same reject lambda.
 */
#include "app/ReplayLaunch.h"

#include "app/CommandLine.h"
#include "autoplay/AutoplayCommands.h"
#include "builtinplayer/Autoplay.h"
#include "config/ExitCodes.h"
#include "console/Console.h"
#include "console/ConsoleCommands.h"
#include "console/dumps/AroundDumps.h"
#include "engine/World.h"
#include "frontend/headless/HeadlessFrameDriver.h"
#include "platform/scripted/ScriptedServices.h"
#include "platform/stores/ReplayFiles.h"
#include "replay/ReplayFormat.h"
#include "replay/ReplayPlayer.h"
#include "sim/LaunchScene.h"
#include "sim/ReplayWorld.h"
#include "sim/VerifyReplay.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

namespace zelk {

int runReplayHeadless(const AppOptions& options, const Settings& settings, AppIo io) {
    const bool verifying = options.verify.has_value();
    // One of the two options must be set, as neither is tested before the dereference; with both,
    // verify wins.
    const std::filesystem::path file = verifying ? *options.verify : *options.replay;
    auto reject = [&](const std::string& problem) {
        io.err << "zelk-drift: " << file.string() << ": " << problem << '\n';
        // Standard output gets a JSON line for a refused run too, so a reader can parse the result
        // without looking at the error stream.
        if (verifying) {
            io.out << nlohmann::json{{"verified", false}, {"reason", problem}}.dump() << '\n';
        }
        return exit_code::badReplay;
    };
    std::vector<std::uint8_t> bytes;
    try {
        bytes = platform::readReplayFile(file);
    } catch (const replay::ReplayError& e) {
        return reject(e.what());
    }

    if (verifying) {
        const Verification outcome = verifyReplay(bytes, settings);
        if (!outcome.verified) {
            return reject(outcome.reason);
        }
        const replay::RunResult& found = outcome.found;
        // Times are whole numbers inside and seconds in the output: gameMillis 61500 prints as
        // 61.5, recordedMicros 2500000 as 2.5.
        io.out << nlohmann::json{{"verified", true},
                                 {"score", found.score},
                                 {"level", found.level},
                                 {"coins", found.coins},
                                 {"gameSeconds", static_cast<double>(found.gameMillis) / 1000.0},
                                 {"seed", outcome.seed},
                                 {"recordedSeconds",
                                  static_cast<double>(outcome.recordedMicros) / 1e6},
                                 {"finished", found.finished},
                                 {"builtInPlayer", outcome.builtInPlayer}}
                      .dump()
               << '\n';
        return exit_code::success;
    }

    replay::Replay recorded;
    try {
        recorded = replay::decodeReplay(bytes);
    } catch (const replay::ReplayError& e) {
        return reject(e.what());
    }
    ReplayWorld run(settings, std::move(recorded));
    run.playToTheEnd();
    // Playback reports a fault through stopReason instead of throwing, so it is tested before
    // anything is dumped; a run that broke off prints no summary or hash.
    if (!run.player.stopReason().empty()) {
        return reject(run.player.stopReason());
    }
    headless::HeadlessFrameDriver driver(run.world);
    console::Console console(run.world, run.scene.context, driver, io.out);
    dumps::addAroundCommands(console, run.services);
    autoplay::Autoplay autoplay(run.world);
    console::addRunCommands(console);
    autoplay::addAutoplayCommands(console, autoplay);
    // The run is already over here, so both dumps describe its final state. The autoplay commands
    // are registered, but this fixed script does not switch the player on.
    std::istringstream dumps("dump run\ndump hash\n");
    return console.run(dumps, "replay", io.err);
}

} // namespace zelk
