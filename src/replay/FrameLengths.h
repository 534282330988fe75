#pragma once
// The frame lengths of a replay as tokens, written as the frames come: each token a varint;
// bit 0 clear, one frame, the change from the frame before (zigzag-coded) in the bits above;
// bit 0 set, bits 1 to 3 a period p - 1 (1 to 8) and the bits above a count n: the next n
// frames repeat the frames p before them. A steady rate (and the alternating lengths that
// rounding to microseconds makes of one) costs a few bytes in all.
//
// In the file the token bytes are range-coded (each byte by its place in its varint), so a
// window's uneven lengths cost a few bits a frame. The recorder keeps the tokens, not the
// lengths: its memory grows by about a byte a frame at worst and not at all at a steady rate.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zelk::replay {

class FrameLengthTokens {
public:
    static constexpr std::size_t maxPeriod = 8;
    // Fewest frames a repeat token stands for; the recent lengths (maxPeriod of them) still
    // hold every frame of a shorter run.
    static constexpr std::size_t minRepeat = 2;

    void append(std::uint32_t micros);
    // Keeps everything (reserved room included) but the frames.
    void clear();
    // Room for over an hour of a window's uneven frames before the tokens grow.
    void reserve() { tokens_.reserve(256 * 1024); }
    std::size_t frames() const { return frames_; }
    std::uint64_t totalMicros() const { return totalMicros_; }
    // The largest step every length so far is a whole number of (0 while all are 0).
    std::uint32_t commonStep() const { return commonStep_; }
    // What the tokens take in memory so far.
    std::size_t bytes() const { return tokens_.size(); }
    // Every frame's tokens, the one still being counted included.
    std::vector<std::uint8_t> finished() const;

private:
    std::uint32_t lengthBack(std::size_t p) const { return recent_[(frames_ - p) % maxPeriod]; }
    void literal(std::vector<std::uint8_t>& out, std::uint32_t micros, std::int64_t last) const;
    // A period that repeats every pending frame (0: none).
    std::size_t coveringPeriod() const;
    // The pending frames as a token (a repeat, or one frame's own); returns the new `last_`.
    std::int64_t writePending(std::vector<std::uint8_t>& out) const;

    std::vector<std::uint8_t> tokens_;
    std::array<std::uint32_t, maxPeriod> recent_{}; // the last lengths, by frame index mod 8
    std::size_t frames_ = 0;
    std::uint64_t totalMicros_ = 0;
    std::uint32_t commonStep_ = 0;
    std::int64_t last_ = 0; // the length a reader holds after the tokens written so far
    // For each period p, how many frames in a row up to the last equal the frame p before them.
    std::array<std::size_t, maxPeriod + 1> matches_{};
    std::size_t pending_ = 0; // frames not written yet, all repeats of period_
    std::size_t period_ = 0;
};

// Range-codes token bytes, and back; decoding refuses (returns false) input that is not a whole
// coding of exactly `tokenBytes` bytes.
std::vector<std::uint8_t> codeTokens(std::span<const std::uint8_t> tokens);
bool decodeTokens(std::span<const std::uint8_t> coded, std::size_t tokenBytes,
                  std::vector<std::uint8_t>& tokens);

} // namespace zelk::replay
