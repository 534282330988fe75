#pragma once
// The replay file: a compact, versioned binary format with a checksum.
//
// The prelude, the same in every format version (so any version's summary can be read):
//   "ZDRP", format version (1 byte), simulation version (u32), seed (u64)
//   start clocks: flags (1 byte: 1 = first-frame hooks at the load), game, real and fixed-step
//     time (IEEE doubles), frame and fixed-step counts, time scale (IEEE float)
//   claimed result: flags (1 byte: 1 = finished), score, level, coins, game milliseconds
// Then, from format 5 on: marks (1 byte: 1 = the built-in player pressed in the run).
// Then, in formats 2 to 5:
//   saved values: count (1 byte), each key index (1 byte), present (1 byte), value
//   actions: count (1 byte), each length (1 byte) and bytes
//   frames: count, in format 4 the step the lengths are counted in (microseconds; before it,
//     1), the token bytes' count, the coded bytes' count, then the coded tokens
//     (FrameLengths.h: one frame's change from the last length, or "the next n frames repeat
//     those p before them", range-coded)
//   events: count, each frame (as the change from the last event's), kind (1 byte), and for a
//     click the action index (1 byte), for touches their count (1 byte) and each touch
//     (id: 1 byte, x, y, dx, dy: IEEE floats); from format 3 on, for a press or release its place
//     among the frame's fixed steps (0: the input phase; k: just before the k-th step)
//   CRC-32 (IEEE 802.3, reflected, as zlib computes it) of every byte before it
//
// Integers are little-endian; counts, lengths and changes are LEB128 varints (changes and
// signed values zigzag-coded first). The versions are named in Versions.h.

#include "replay/FrameLengths.h"
#include "replay/Replay.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelk::replay {

// Bounds every replay is held to, by the reader and by the recorder alike, so that the game
// never writes a replay it cannot read: twelve hours of frames at up to 240 a second.
inline constexpr std::size_t maxFrames = 12 * 3600 * 240;
inline constexpr std::uint64_t maxRecordedMicros = 12ull * 3600 * 1'000'000;
inline constexpr std::size_t maxEvents = 8'000'000;
inline constexpr std::size_t maxTouches = 8'000'000;
// The clocks a scene can start from: a launch running for years stays far below this, where a
// double still counts fixed steps exactly enough; a clock beyond it would stop advancing.
inline constexpr double maxStartClockSeconds = 1e9;
// A frame runs far fewer fixed steps than this (its game time is capped); a step place beyond it
// is damage. One that a frame does not reach is taken in its input phase.
inline constexpr std::uint32_t maxStepsPerFrame = 65'535;

// A replay that cannot be read, with what is wrong in words.
struct ReplayError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What every format version's prelude says.
struct ReplaySummary {
    std::uint32_t formatVersion = 0;
    std::uint32_t simulationVersion = 0;
    std::uint64_t seed = 0;
    RunResult claimed;
};

// Readable as far as its prelude, but of another format or simulation version than this
// game's: the message names both ("recorded by simulation 1 (launch); this game plays
// simulation 2 (...)").
struct ReplayVersionError : ReplayError {
    ReplayVersionError(const std::string& what, ReplaySummary summary)
        : ReplayError(what), summary(summary) {}
    ReplaySummary summary;
};

// The bytes of `replay` (its frame lengths from `frameMicros`), its events in their order.
std::vector<std::uint8_t> encodeReplay(const Replay& replay);
// The same with the frame lengths from `frames` (`replay.frameMicros` is not looked at).
std::vector<std::uint8_t> encodeReplay(const Replay& replay, const FrameLengthTokens& frames);

// Reads this game's format and the older ones it still plays (Versions.h). Throws
// ReplayVersionError for another format or simulation version, ReplayError naming the
// problem for damage or content no run can have (start clocks no launch reaches, frame lengths
// out of the engine's bounds, more frames or time than any recording holds, events out of order
// or after the last frame, a run longer than its frames).
Replay decodeReplay(std::span<const std::uint8_t> bytes);

// The prelude of a replay of any format this game knows (older ones too), checksum checked.
// Throws ReplayError when it is damaged, not a replay or of a newer format.
ReplaySummary readReplaySummary(std::span<const std::uint8_t> bytes);

std::uint32_t crc32(std::span<const std::uint8_t> bytes);

} // namespace zelk::replay
