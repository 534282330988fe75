/*
 * Decodes a replay, plays it to its end in a fresh world and compares the result with the one it
 * claims. A reason is filled in at the first stage that fails, decoding, playing or comparing, and
 * a replay counts as verified when none is left at the end.
 */
#include "sim/VerifyReplay.h"

#include "replay/ReplayFormat.h"
#include "replay/RunResultOf.h"
#include "sim/ReplayWorld.h"

#include <sstream>

namespace zelk {

namespace {

// Why a re-simulated run is not the run its replay claims, or empty when it is. Every claim
// is compared, a finished run's and the run so far's alike.
std::string mismatch(const replay::RunResult& claimed, const replay::RunResult& found) {
    // The finished flags are compared before the figures, since a run that ended differently is
    // better explained by that than by its score.
    if (claimed.finished && !found.finished) {
        return "the replay claims a finished run, but the re-simulated cube is still alive at its "
               "last frame";
    }
    if (!claimed.finished && found.finished) {
        return "the replay claims a run still going, but the re-simulated cube has died";
    }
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
    outcome.seed = recorded.seed;
    outcome.builtInPlayer = recorded.builtInPlayer;
    // Summed here because the replay is moved into the world below and `recorded` must not be read
    // after that.
    for (const std::uint32_t micros : recorded.frameMicros) {
        outcome.recordedMicros += micros;
    }
    ReplayWorld run(settings, std::move(recorded));
    run.playToTheEnd();
    outcome.found = replay::runResultOf(run.world);
    // The player gave up on the replay, so its claims are not compared. `found` is already set and
    // shows how far the run got.
    if (!run.player.stopReason().empty()) {
        outcome.reason = run.player.stopReason();
        return outcome;
    }
    outcome.reason = mismatch(run.replay.claimed, outcome.found);
    if (!outcome.reason.empty()) {
        // The prefix tells a replay that played through but gave other figures from one that could
        // not be read or played.
        outcome.reason = "does not verify: " + outcome.reason;
    }
    outcome.verified = outcome.reason.empty();
    return outcome;
}

} // namespace zelk
