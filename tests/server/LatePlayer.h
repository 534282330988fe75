#pragma once
// A run as a person might play it: someone who sees what to do when the game's built-in player
// would, but presses (and lets go) 3 to 6 frames later, unevenly, as a person's reactions are.
// Played live on the track of `start` (a recorded run whose menus lead to the start; its own
// presses are dropped) for `playSeconds` of frames, then letting go until the cube falls; the
// replay is cut at the game over and claims what the game found there, as the game's recorder
// would have written it.

#include "builtinplayer/Autoplay.h"
#include "replay/ReplayFormat.h"
#include "replay/RunResultOf.h"
#include "sim/ReplayWorld.h"
#include "sim/SettingsLoader.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace zelk::testing {

struct LateRun {
    std::vector<unsigned char> replay;
    replay::RunResult result;
    int presses = 0;
};

// `everyTime`: that many frames late at every press instead (0: unevenly, 3 to 6).
inline LateRun playedLate(const std::vector<unsigned char>& start, double playSeconds = 40,
                          std::uint32_t everyTime = 0) {
    replay::Replay run = replay::decodeReplay(start);
    run.builtInPlayer = false;
    run.claimed = {};
    std::erase_if(run.events, [](const replay::ReplayEvent& e) {
        return e.kind == replay::ReplayEvent::Press || e.kind == replay::ReplayEvent::Release;
    });
    const auto playFrames = static_cast<std::uint32_t>(playSeconds * 60);
    run.frameMicros.assign(playFrames + 60 * 60, 16'667);

    const Settings game = SettingsLoader::load(ZELK_SOURCE_DIR "/config/zelk-drift.toml");
    ReplayWorld world(game, run);
    autoplay::Autoplay sees(world.world);
    sees.setAdvising(true);
    sees.setEnabled(true);
    std::vector<replay::ReplayEvent>& events = world.replay.events; // the player reads them
    const auto later = [&](std::uint32_t frame, replay::ReplayEvent::Kind kind) {
        replay::ReplayEvent e;
        e.frame = frame;
        e.kind = kind;
        events.insert(std::upper_bound(events.begin(), events.end(), frame,
                                       [](std::uint32_t f, const replay::ReplayEvent& other) {
                                           return f < other.frame;
                                       }),
                      e);
    };
    static constexpr std::uint32_t lateness[] = {4, 6, 3, 5, 5, 3, 6, 4};
    std::uint32_t late = 0;
    int presses = 0;
    bool held = false;
    while (!world.player.done()) {
        const auto frame = static_cast<std::uint32_t>(world.player.frame());
        const int before = sees.stats().presses;
        if (frame < playFrames || held) {
            sees.beforeFrame();
        }
        if (sees.stats().presses != before) {
            late = everyTime ? everyTime : lateness[presses % std::size(lateness)];
            ++presses;
            later(frame + late, replay::ReplayEvent::Press);
        } else if (held && !sees.holding()) {
            later(frame + late, replay::ReplayEvent::Release);
        }
        held = sees.holding();
        world.player.playFrame();
        if (const replay::RunResult now = replay::runResultOf(world.world); now.finished) {
            world.replay.claimed = now;
            break;
        }
    }
    if (!world.replay.claimed.finished) {
        throw std::runtime_error("the late player's run does not end");
    }
    // Cut where the game's recorder would have: after the frame of the game over.
    replay::Replay played = world.replay;
    const auto frames = static_cast<std::uint32_t>(world.player.frame());
    played.frameMicros.resize(frames);
    std::erase_if(played.events,
                  [frames](const replay::ReplayEvent& e) { return e.frame >= frames; });
    LateRun out;
    out.result = played.claimed;
    for (const replay::ReplayEvent& e : played.events) {
        out.presses += e.kind == replay::ReplayEvent::Press;
    }
    const auto encoded = replay::encodeReplay(played);
    out.replay.assign(encoded.begin(), encoded.end());
    return out;
}

} // namespace zelk::testing
