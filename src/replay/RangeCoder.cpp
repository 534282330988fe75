/*
 * Codes each byte as eight bits, highest first, every bit narrowing a 32-bit range by its adaptive
 * probability. Encoder and decoder must start from equal models and make identical splits and
 * updates, or they fall out of step. finish comes once, after the last byte.
 */
#include "replay/RangeCoder.h"

namespace zelk::replay {

namespace {
constexpr int probabilityBits = 11;
constexpr int adaptShift = 5;
constexpr std::uint32_t top = 1u << 24;
} // namespace

void RangeEncoder::bit(std::uint16_t& probability, unsigned value) {
    // `probability` is the chance of a 0 in 2048ths. A 0 moves 1024 to 1056, a 1 to 992; the shift
    // stops it at 31 and 2017, so neither side of the split becomes empty.
    const std::uint32_t bound = (range_ >> probabilityBits) * probability;
    if (value == 0) {
        range_ = bound;
        probability += ((1u << probabilityBits) - probability) >> adaptShift;
    } else {
        low_ += bound;
        range_ -= bound;
        probability -= probability >> adaptShift;
    }
    while (range_ < top) {
        range_ <<= 8;
        shiftLow();
    }
}

// `cacheSize_` counts the held byte and the 0xFF bytes after it. With 0x12 and two 0xFF held, a
// carry writes 13 00 00.
void RangeEncoder::shiftLow() {
    // The top byte waits in `cache_` until no carry can reach it any more.
    if (static_cast<std::uint32_t>(low_) < 0xFF000000u || (low_ >> 32) != 0) {
        std::uint8_t held = cache_;
        do {
            out_.push_back(static_cast<std::uint8_t>(held + (low_ >> 32)));
            held = 0xFF;
        } while (--cacheSize_ != 0);
        cache_ = static_cast<std::uint8_t>(low_ >> 24);
    }
    ++cacheSize_;
    low_ = (low_ & 0x00FFFFFFu) << 8;
}

void RangeEncoder::byte(ByteModel& model, std::size_t context, std::uint8_t value) {
    std::size_t node = 1;
    for (int b = 7; b >= 0; --b) {
        const unsigned v = (value >> b) & 1u;
        bit(model.probability(context, node), v);
        node = node * 2 + v;
    }
}

void RangeEncoder::finish() {
    // Five shifts push out the held bytes and the four bytes of `low_`.
    for (int i = 0; i < 5; ++i) {
        shiftLow();
    }
}

RangeDecoder::RangeDecoder(std::span<const std::uint8_t> in) : in_(in) {
    // The encoder's first byte is its initial zero cache, which these five shifts move out of the
    // 32-bit `code_`.
    for (int i = 0; i < 5; ++i) {
        code_ = (code_ << 8) | next();
    }
}

std::uint8_t RangeDecoder::next() {
    if (at_ < in_.size()) {
        return in_[at_++];
    }
    overran_ = true;
    return 0;
}

unsigned RangeDecoder::bit(std::uint16_t& probability) {
    const std::uint32_t bound = (range_ >> probabilityBits) * probability;
    unsigned value;
    if (code_ < bound) {
        range_ = bound;
        probability += ((1u << probabilityBits) - probability) >> adaptShift;
        value = 0;
    } else {
        code_ -= bound;
        range_ -= bound;
        probability -= probability >> adaptShift;
        value = 1;
    }
    while (range_ < top) {
        range_ <<= 8;
        code_ = (code_ << 8) | next();
    }
    return value;
}

std::uint8_t RangeDecoder::byte(ByteModel& model, std::size_t context) {
    std::size_t node = 1;
    for (int b = 0; b < 8; ++b) {
        node = node * 2 + bit(model.probability(context, node));
    }
    // The leading 1 has moved up to bit 8: value 5 ends at node 261.
    return static_cast<std::uint8_t>(node - 256);
}

} // namespace zelk::replay
