#pragma once
// An adaptive binary range coder for byte streams with a few contexts: each byte is coded as
// eight binary decisions down a bit tree whose probabilities adapt to what was coded before in
// the same context. A stream of a few distinct byte values costs a fraction of a byte each.
//
// The decoder never reads outside its input: past the end it reads zeros and reports the
// overrun, so damaged input is refused, never trusted.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zelk::replay {

class ByteModel {
public:
    static constexpr std::size_t contexts = 3;
    ByteModel() { reset(); }
    void reset() {
        for (auto& tree : trees_) {
            tree.fill(initial);
        }
    }
    std::uint16_t& probability(std::size_t context, std::size_t node) {
        return trees_[context][node];
    }
    static constexpr std::uint16_t initial = 1024; // of 2048: an even chance

private:
    std::array<std::array<std::uint16_t, 256>, contexts> trees_;
};

class RangeEncoder {
public:
    explicit RangeEncoder(std::vector<std::uint8_t>& out) : out_(out) {}
    void byte(ByteModel& model, std::size_t context, std::uint8_t value);
    // Writes what is still held; the coder is done after it.
    void finish();

private:
    void bit(std::uint16_t& probability, unsigned value);
    void shiftLow();

    std::vector<std::uint8_t>& out_;
    std::uint64_t low_ = 0;
    std::uint32_t range_ = 0xFFFFFFFFu;
    std::uint8_t cache_ = 0;
    std::uint64_t cacheSize_ = 1;
};

class RangeDecoder {
public:
    explicit RangeDecoder(std::span<const std::uint8_t> in);
    std::uint8_t byte(ByteModel& model, std::size_t context);
    // Whether decoding needed bytes past the end of the input (then the input was damaged).
    bool overran() const { return overran_; }
    // Bytes of the input not yet taken in (a well-formed stream leaves none).
    std::size_t unread() const { return in_.size() - at_; }

private:
    unsigned bit(std::uint16_t& probability);
    std::uint8_t next();

    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
    std::uint32_t range_ = 0xFFFFFFFFu;
    std::uint32_t code_ = 0;
    bool overran_ = false;
};

} // namespace zelk::replay
