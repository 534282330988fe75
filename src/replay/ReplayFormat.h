#pragma once
// The replay file: a compact, versioned binary format with a checksum.
//
//   "ZDRP", format version (1 byte), simulation version (u32), seed (u64)
//   start clocks: flags (1 byte: 1 = first-frame hooks at the load), game, real and fixed-step
//     time (IEEE doubles), frame and fixed-step counts, time scale (IEEE float)
//   claimed result: flags (1 byte: 1 = finished), score, level, coins, game milliseconds
//   saved values: count (1 byte), each key index (1 byte), present (1 byte), value
//   actions: count (1 byte), each length (1 byte) and bytes
//   frames: count, then the lengths as tokens: one frame's change from the last length, or
//     "the next n frames repeat those p before them" (see ReplayFormat.cpp)
//   events: count, each frame (as the change from the last event's), kind (1 byte), and for a
//     click the action index (1 byte), for touches their count (1 byte) and each touch
//     (id: 1 byte, x, y, dx, dy: IEEE floats)
//   CRC-32 (IEEE 802.3, reflected, as zlib computes it) of every byte before it
//
// Integers are little-endian; counts, lengths and changes are LEB128 varints (changes and
// signed values zigzag-coded first). A run at a steady frame rate costs a few bytes for all of
// its frame lengths; a window's measured lengths cost one or two bytes a frame.

#include "replay/Replay.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelk::replay {

inline constexpr std::uint8_t formatVersion = 1;
// Bounds a reader holds every replay to (an hour at 240 frames per second).
inline constexpr std::size_t maxFrames = 864'000;
inline constexpr std::size_t maxEvents = 4 * maxFrames;

// A replay that cannot be read, with what is wrong in words.
struct ReplayError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Readable, but recorded by another version of the simulation.
struct ReplayVersionError : ReplayError {
    using ReplayError::ReplayError;
};

// The bytes of `replay`, its frames and events up to (not including) frame `frameCount`.
std::vector<std::uint8_t> encodeReplay(const Replay& replay, std::size_t frameCount);
// The bytes of all of `replay`, as it is (its events in their order).
std::vector<std::uint8_t> encodeReplay(const Replay& replay);
// Throws ReplayError naming the problem: damage, another format or simulation version, or
// content no run can have (frame lengths out of the engine's bounds, events out of order or
// after the last frame, a run longer than its frames).
Replay decodeReplay(std::span<const std::uint8_t> bytes);

std::uint32_t crc32(std::span<const std::uint8_t> bytes);

} // namespace zelk::replay
