/*
 * Re-simulates a replay to its last frame and either checks the result against the replay's claim
 * or prints the final state. Both paths decode the bytes, move the replay into a ReplayWorld and
 * play it to the end. verifyReplay returns its findings as data, while runReplayHeadless turns
 * them into output and an exit code.
 */
#include "app/ReplayLaunch.h"

#include "app/CommandLine.h"
#include "app/LaunchScene.h"
#include "app/ReplayWorld.h"
#include "config/ExitCodes.h"
#include "engine/World.h"
#include "frontend/headless/autoplay/Autoplay.h"
#include "frontend/headless/console/Console.h"
#include "frontend/headless/console/ConsoleCommands.h"
#include "frontend/headless/console/HeadlessFrameDriver.h"
#include "frontend/headless/dumps/AroundDumps.h"
#include "frontend/headless/services/ScriptedServices.h"
#include "platform/stores/ReplayFiles.h"
#include "replay/ReplayFormat.h"
#include "replay/ReplayPlayer.h"
#include "replay/RunResultOf.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

namespace zelk {

namespace {

// Why a re-simulated run is not the run its replay claims, or empty when it is.
std::string mismatch(const replay::RunResult& claimed, const replay::RunResult& found) {
    // An unfinished claim matches whatever the re-simulation gave, even a cube that died.
    if (!claimed.finished) {
        return {}; // the run so far: nothing was claimed
    }
    if (!found.finished) {
        return "the replay claims a finished run, but the re-simulated cube is still alive at its "
               "last frame";
    }
    // One differing value is enough: a claimed score of 12 against a re-simulated 11 fails even
    // when level, coins and time agree.
    if (claimed.score != found.score || claimed.level != found.level ||
        claimed.coins != found.coins || claimed.gameMillis != found.gameMillis) {
        std::ostringstream why;
        why << "the replay claims score " << claimed.score << ", level " << claimed.level << ", "
            << claimed.coins << " coins in " << claimed.gameMillis << " ms; re-simulated: score "
            << found.score << ", level " << found.level << ", " << found.coins << " coins in "
            << found.gameMillis << " ms";
        return why.str();
    }
    return {};
}

} // namespace

Verification verifyReplay(std::span<const std::uint8_t> bytes, const Settings& settings) {
    Verification outcome;
    replay::Replay recorded;
    try {
        recorded = replay::decodeReplay(bytes);
    } catch (const replay::ReplayError& e) {
        outcome.reason = e.what();
        return outcome;
    }
    // Taken before `recorded` is moved into the world below. A replay that fails to decode returns
    // earlier, with the seed still 0.
    outcome.seed = recorded.seed;
    ReplayWorld run(settings, std::move(recorded));
    run.playToTheEnd();
    outcome.found = replay::runResultOf(run.world);
    // The claim is read from run.replay because `recorded` has been moved from.
    outcome.reason = mismatch(run.replay.claimed, outcome.found);
    if (!outcome.reason.empty()) {
        // The prefix tells a replay that ran but gave another result from one that could not be
        // decoded.
        outcome.reason = "does not verify: " + outcome.reason;
    }
    outcome.verified = outcome.reason.empty();
    return outcome;
}

// One of the two options must be set: without `verify`, `replay` is dereferenced unchecked. If
// both are set, `verify` wins.
int runReplayHeadless(const AppOptions& options, const Settings& settings, AppIo io) {
    const bool verifying = options.verify.has_value();
    const std::filesystem::path file = verifying ? *options.verify : *options.replay;
    // The problem goes to the error stream in both modes. Verifying also prints a JSON line, so
    // whoever reads the output gets one for a refused replay as well as for a good one.
    auto reject = [&](const std::string& problem) {
        io.err << "zelk-drift: " << file.string() << ": " << problem << '\n';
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
        // `finished` can be false beside `verified` true, since a run so far claims nothing.
        // Milliseconds become seconds as a fraction: 5300 gives 5.3.
        io.out << nlohmann::json{{"verified", true},
                                 {"score", found.score},
                                 {"level", found.level},
                                 {"coins", found.coins},
                                 {"gameSeconds", static_cast<double>(found.gameMillis) / 1000.0},
                                 {"seed", outcome.seed},
                                 {"finished", found.finished}}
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
    // The console is built once the replay has been played out, so the two dumps describe the
    // world after the last recorded frame.
    console::HeadlessFrameDriver driver(run.world);
    console::Console console(run.world, run.scene.context, driver, io.out);
    dumps::addAroundCommands(console, run.services);
    autoplay::Autoplay autoplay(run.world);
    console::addRunCommands(console, autoplay);
    // The dumps go through the console as a two-line script, and the console's result becomes the
    // exit code.
    std::istringstream dumps("dump run\ndump hash\n");
    return console.run(dumps, "replay", io.err);
}

} // namespace zelk
