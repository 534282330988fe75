#include "replay/FrameLengths.h"

#include "replay/RangeCoder.h"

#include <numeric>

namespace zelk::replay {

namespace {

void putVarint(std::vector<std::uint8_t>& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

std::uint64_t zigzag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}

// A byte's context: its place in its varint (first, second, later).
std::size_t contextOf(std::size_t place) {
    return place < ByteModel::contexts ? place : ByteModel::contexts - 1;
}
std::size_t placeAfter(std::size_t place, std::uint8_t byte) {
    return (byte & 0x80) ? place + 1 : 0;
}

} // namespace

void FrameLengthTokens::literal(std::vector<std::uint8_t>& out, std::uint32_t micros,
                                std::int64_t last) const {
    putVarint(out, zigzag(static_cast<std::int64_t>(micros) - last) << 1);
}

std::size_t FrameLengthTokens::coveringPeriod() const {
    for (std::size_t p = 1; p <= maxPeriod; ++p) {
        if (matches_[p] >= pending_) {
            return p;
        }
    }
    return 0;
}

std::int64_t FrameLengthTokens::writePending(std::vector<std::uint8_t>& out) const {
    if (pending_ >= minRepeat) {
        // The longest run of one period wins: a steady rate, or the 16667, 16667, 16666 that
        // rounding 1/60 s makes, is one token however long it lasts.
        putVarint(out, (static_cast<std::uint64_t>(pending_) << 4) | ((period_ - 1) << 1) | 1);
        return lengthBack(1);
    }
    // A short run is chance (uneven lengths often match one a few frames back): each frame's
    // own change codes better than repeat tokens of every count and period.
    std::int64_t last = last_;
    for (std::size_t k = pending_; k >= 1; --k) {
        literal(out, lengthBack(k), last);
        last = lengthBack(k);
    }
    return last;
}

void FrameLengthTokens::append(std::uint32_t micros) {
    for (std::size_t p = 1; p <= maxPeriod; ++p) {
        matches_[p] = p <= frames_ && micros == lengthBack(p) ? matches_[p] + 1 : 0;
    }
    ++pending_;
    std::size_t period = coveringPeriod();
    if (period == 0) {
        // The new frame ends every run the pending frames were part of: write those (with the
        // period that covered them), then start again from the new frame alone.
        --pending_;
        last_ = writePending(tokens_);
        pending_ = 1;
        period = coveringPeriod();
        if (period == 0) {
            pending_ = 0;
            literal(tokens_, micros, last_);
            last_ = micros;
        }
    }
    period_ = period;
    recent_[frames_ % maxPeriod] = micros;
    ++frames_;
    totalMicros_ += micros;
    commonStep_ = std::gcd(commonStep_, micros);
}

std::vector<std::uint8_t> FrameLengthTokens::finished() const {
    std::vector<std::uint8_t> out = tokens_;
    writePending(out);
    return out;
}

void FrameLengthTokens::clear() {
    tokens_.clear();
    recent_.fill(0);
    matches_.fill(0);
    frames_ = 0;
    totalMicros_ = 0;
    commonStep_ = 0;
    last_ = 0;
    pending_ = 0;
    period_ = 0;
}

std::vector<std::uint8_t> codeTokens(std::span<const std::uint8_t> tokens) {
    std::vector<std::uint8_t> out;
    out.reserve(tokens.size() / 2 + 8);
    ByteModel model;
    RangeEncoder encoder(out);
    std::size_t place = 0;
    for (const std::uint8_t b : tokens) {
        encoder.byte(model, contextOf(place), b);
        place = placeAfter(place, b);
    }
    encoder.finish();
    return out;
}

bool decodeTokens(std::span<const std::uint8_t> coded, std::size_t tokenBytes,
                  std::vector<std::uint8_t>& tokens) {
    // Every byte costs at least a few bits of code at the coder's most skewed odds, so a small
    // input cannot stand for a huge output.
    if (tokenBytes > coded.size() * 512 + 64) {
        return false;
    }
    tokens.clear();
    tokens.reserve(tokenBytes);
    ByteModel model;
    RangeDecoder decoder(coded);
    std::size_t place = 0;
    for (std::size_t n = 0; n < tokenBytes; ++n) {
        const std::uint8_t b = decoder.byte(model, contextOf(place));
        place = placeAfter(place, b);
        tokens.push_back(b);
        if (decoder.overran()) {
            return false;
        }
    }
    return !decoder.overran() && decoder.unread() == 0;
}

} // namespace zelk::replay
