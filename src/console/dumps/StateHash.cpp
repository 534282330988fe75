/*
 * Writes the hash as fixed-width hex text.
 */
#include "console/dumps/StateHash.h"

namespace zelk::dumps {

namespace {

std::string toHex(std::uint64_t value) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    // Lowest four bits go last; leading zeros stay, so 255 gives fourteen zeros, then ff.
    for (int i = 15; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = digits[value & 0xf];
        value >>= 4;
    }
    return text;
}

} // namespace

std::string StateHasher::hex() const {
    return toHex(hash_);
}

} // namespace zelk::dumps
