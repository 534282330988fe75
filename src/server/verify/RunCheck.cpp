#include "server/verify/RunCheck.h"

#include "builtinplayer/Autoplay.h"
#include "game/run/FindPlayer.h"
#include "game/run/PlayerController.h"
#include "protocol/SignedRequest.h"
#include "replay/ReplayFormat.h"
#include "replay/RunResultOf.h"
#include "sim/ReplayWorld.h"

#include <optional>
#include <sstream>

namespace zelk::server {

namespace {

bool sameResult(const replay::RunResult& a, const replay::RunResult& b) {
    return a.finished == b.finished && a.score == b.score && a.level == b.level &&
           a.coins == b.coins && a.gameMillis == b.gameMillis;
}

std::string describe(const replay::RunResult& r) {
    std::ostringstream text;
    text << "score " << r.score << ", level " << r.level << ", " << r.coins << " coins in "
         << r.gameMillis << " ms";
    return text.str();
}

// The frames in which the replay's presses began: of the hold control, or a first finger down.
std::vector<std::uint32_t> pressFrames(const replay::Replay& recorded) {
    std::vector<std::uint32_t> frames;
    bool touching = false;
    for (const replay::ReplayEvent& e : recorded.events) {
        if (e.kind == replay::ReplayEvent::Press) {
            frames.push_back(e.frame);
        } else if (e.kind == replay::ReplayEvent::Touches) {
            if (!touching && e.count > 0) {
                frames.push_back(e.frame);
            }
            touching = e.count > 0;
        }
    }
    return frames;
}

// Presses of `replay` paired, in order, each with the first unpaired one of `advised` within
// `window` frames of it. Both lists are in frame order.
int pairedPresses(const std::vector<std::uint32_t>& replay,
                  const std::vector<std::uint32_t>& advised, std::uint32_t window) {
    int paired = 0;
    std::size_t next = 0;
    for (const std::uint32_t frame : replay) {
        while (next < advised.size() && advised[next] + window < frame) {
            ++next;
        }
        if (next < advised.size() && advised[next] <= frame + window) {
            ++paired;
            ++next;
        }
    }
    return paired;
}

} // namespace

void summariseInputs(const replay::Replay& recorded, CheckedRun& into) {
    // The start of each frame, in microseconds since the recording began.
    std::vector<std::uint64_t> frameStart(recorded.frameMicros.size() + 1, 0);
    for (std::size_t i = 0; i < recorded.frameMicros.size(); ++i) {
        frameStart[i + 1] = frameStart[i] + recorded.frameMicros[i];
    }
    std::string inputs; // what the digest is of
    const auto add = [&](std::uint64_t value) {
        for (int i = 0; i < 8; ++i) {
            inputs += static_cast<char>(value >> (8 * i));
        }
    };
    add(recorded.seed);
    std::vector<std::uint64_t> pressMicros;
    bool touching = false;
    for (const replay::ReplayEvent& e : recorded.events) {
        const std::uint64_t at = frameStart[std::min<std::size_t>(e.frame, frameStart.size() - 1)];
        bool press = false;
        if (e.kind == replay::ReplayEvent::Press || e.kind == replay::ReplayEvent::Release) {
            press = e.kind == replay::ReplayEvent::Press;
            add(e.kind);
            add(at);
            add(e.step);
        } else if (e.kind == replay::ReplayEvent::Touches) {
            press = !touching && e.count > 0; // a finger comes down
            touching = e.count > 0;
            if (press || e.count == 0) {
                add(press ? replay::ReplayEvent::Press : replay::ReplayEvent::Release);
                add(at);
            }
        }
        if (press) {
            pressMicros.push_back(at);
        }
    }
    into.inputDigest = protocol::digest32(inputs);
    into.pressMillis.clear();
    for (std::uint64_t at : pressMicros) {
        into.pressMillis.push_back(static_cast<std::int32_t>((at - pressMicros.front()) / 1000));
    }
}

CheckedRun checkRun(std::span<const std::uint8_t> bytes, const Settings& settings) {
    CheckedRun out;
    replay::Replay recorded;
    try {
        recorded = replay::decodeReplay(bytes);
    } catch (const replay::ReplayError& e) {
        out.reason = e.what();
        return out;
    }
    out.seed = recorded.seed;
    out.simulationVersion = recorded.simulationVersion;
    summariseInputs(recorded, out);
    const replay::RunResult claimed = recorded.claimed;
    const std::vector<std::uint32_t> presses = pressFrames(recorded);

    ReplayWorld run(settings, std::move(recorded));
    // It reads the state as it would before playing a frame, and presses nothing.
    autoplay::Autoplay advisor(run.world);
    advisor.setAdvising(true);
    advisor.setEnabled(true);
    std::vector<std::uint32_t> advised;
    // The replay's presses that came while the run was going: one in a menu, before the start or
    // after the game over does nothing, and would only water the comparison down.
    std::vector<std::uint32_t> inPlay;
    std::size_t nextPress = 0;
    std::optional<replay::RunResult> atGameOver;
    while (!run.player.done()) {
        const auto frame = static_cast<std::uint32_t>(run.player.frame());
        const PlayerController* player = findPlayer(run.world);
        const bool playing = player && player->beginGame && player->alive;
        for (; nextPress < presses.size() && presses[nextPress] == frame; ++nextPress) {
            if (playing) {
                inPlay.push_back(frame);
            }
        }
        const int before = advisor.stats().presses;
        advisor.beforeFrame();
        if (advisor.stats().presses != before) {
            advised.push_back(frame);
        }
        run.player.playFrame();
        if (!atGameOver) {
            if (const replay::RunResult now = replay::runResultOf(run.world); now.finished) {
                atGameOver = now; // what follows is not part of the run
            }
        }
    }
    out.presses = static_cast<int>(inPlay.size());
    out.builtInPlayerLike = pairedPresses(inPlay, advised, builtInPlayerFrames);
    const replay::RunResult atEnd = replay::runResultOf(run.world);
    out.found = atGameOver ? *atGameOver : atEnd;
    if (!run.player.stopReason().empty()) { // past the step budget its own length allows
        out.reason = run.player.stopReason();
        return out;
    }
    // A finished claim is the game's record of the game over; one made at the last frame of
    // frames played on after it is taken, but the run is recorded as it was at the game over.
    if (claimed.finished && !out.found.finished) {
        out.reason = "does not verify: the replay claims a finished run, but the re-simulated "
                     "cube is still alive at its last frame";
    } else if (claimed.finished && !sameResult(claimed, out.found) && !sameResult(claimed, atEnd)) {
        out.reason = "does not verify: the replay claims " + describe(claimed) +
                     "; re-simulated to the game over: " + describe(out.found);
    }
    out.verified = out.reason.empty();
    return out;
}

} // namespace zelk::server
