#pragma once
// Runs made from recorded ones. Many distinct submissions from one recorded run (which ends at its
// game over): the same run with `tail` more frames, and one press and release among them, where
// they change no score. Each `k` gives other inputs (another digest), so the server stores each as
// a run of its own.

#include "replay/ReplayFormat.h"

#include <algorithm>
#include <vector>

namespace zelk::testing {

inline std::vector<unsigned char> variantAfterGameOver(const std::vector<unsigned char>& bytes,
                                                       std::uint32_t k, std::uint32_t tail = 400) {
    replay::Replay run = replay::decodeReplay(bytes);
    run.frameMicros.insert(run.frameMicros.end(), tail, 16'667);
    const auto frames = static_cast<std::uint32_t>(run.frameMicros.size());
    const std::uint32_t press = frames - tail + (k / 16) % (tail - 20);
    const std::uint32_t release = press + 1 + k % 16;
    const auto place = [&](std::uint32_t frame, replay::ReplayEvent::Kind kind) {
        replay::ReplayEvent e;
        e.frame = frame;
        e.kind = kind;
        const auto at = std::upper_bound(
            run.events.begin(), run.events.end(), frame,
            [](std::uint32_t f, const replay::ReplayEvent& other) { return f < other.frame; });
        run.events.insert(at, e);
    };
    place(press, replay::ReplayEvent::Press);
    place(release, replay::ReplayEvent::Release);
    const auto encoded = replay::encodeReplay(run);
    return {encoded.begin(), encoded.end()};
}

// The bytes of `bytes` without the built-in player's mark, as a cheater would send them.
inline std::vector<unsigned char> unmarked(const std::vector<unsigned char>& bytes) {
    replay::Replay run = replay::decodeReplay(bytes);
    run.builtInPlayer = false;
    const auto encoded = replay::encodeReplay(run);
    return {encoded.begin(), encoded.end()};
}

} // namespace zelk::testing
