#pragma once
// A stable 64-bit hash of simulation state, for determinism checks: FNV-1a over a canonical
// byte serialisation. Integers go in little-endian whatever the machine, reals by their bit
// patterns (so -0 and 0 differ, and every NaN payload is seen), text with its length first so
// that ("ab", "c") and ("a", "bc") differ. The same state gives the same hash on every build
// and machine; any change of a bit gives a different one (up to collisions).

#include "compat/BitCast.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zelk::dumps {

class StateHasher {
public:
    static constexpr std::uint64_t offsetBasis = 14695981039346656037ull;
    static constexpr std::uint64_t prime = 1099511628211ull;

    void addByte(std::uint8_t byte) { hash_ = (hash_ ^ byte) * prime; }
    void addU64(std::uint64_t value) {
        for (int i = 0; i < 8; ++i) {
            addByte(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }
    void addI64(std::int64_t value) { addU64(static_cast<std::uint64_t>(value)); }
    void addFloat(float value) { addU64(compat::bitCast<std::uint32_t>(value)); }
    void addDouble(double value) { addU64(compat::bitCast<std::uint64_t>(value)); }
    void addBool(bool value) { addByte(value ? 1 : 0); }
    void addText(std::string_view text) {
        addU64(text.size());
        for (const char c : text) {
            addByte(static_cast<std::uint8_t>(c));
        }
    }

    std::uint64_t value() const { return hash_; }
    // 16 lower-case hex digits: JSON numbers cannot carry 64 bits safely.
    std::string hex() const;

private:
    std::uint64_t hash_ = offsetBasis;
};

} // namespace zelk::dumps
