#include "replay/FrameLengths.h"

#include "replay/RangeCoder.h"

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

void FrameLengthTokens::literal(std::uint32_t micros) {
    putVarint(tokens_, zigzag(static_cast<std::int64_t>(micros) - last_) << 1);
    last_ = micros;
}

void FrameLengthTokens::writeRepeat(std::vector<std::uint8_t>& out) const {
    putVarint(out, (static_cast<std::uint64_t>(count_) << 4) | ((period_ - 1) << 1) | 1);
}

void FrameLengthTokens::append(std::uint32_t micros) {
    if (count_ > 0) {
        if (micros == lengthBack(period_)) {
            ++count_;
        } else {
            // A repeat of one frame costs more than the frame's own token.
            if (count_ >= 2) {
                writeRepeat(tokens_);
                last_ = lengthBack(1);
            } else {
                literal(lengthBack(1));
            }
            count_ = 0;
        }
    }
    if (count_ == 0) {
        for (std::size_t p = 1; p <= maxPeriod && p <= frames_; ++p) {
            if (micros == lengthBack(p)) {
                period_ = p;
                count_ = 1;
                break;
            }
        }
        if (count_ == 0) {
            literal(micros);
        }
    }
    recent_[frames_ % maxPeriod] = micros;
    ++frames_;
    totalMicros_ += micros;
}

std::vector<std::uint8_t> FrameLengthTokens::finished() const {
    std::vector<std::uint8_t> out = tokens_;
    if (count_ >= 2) {
        writeRepeat(out);
    } else if (count_ == 1) {
        putVarint(out, zigzag(static_cast<std::int64_t>(lengthBack(1)) - last_) << 1);
    }
    return out;
}

void FrameLengthTokens::clear() {
    tokens_.clear();
    recent_.fill(0);
    frames_ = 0;
    totalMicros_ = 0;
    last_ = 0;
    period_ = 0;
    count_ = 0;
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
