#include "app/ClockSeed.h"

#include <chrono>

namespace zelk {

std::uint64_t clockSeed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Fold nanoseconds into a short, typeable number (seeds are read back by people).
    const auto ns = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    return (ns ^ (ns >> 29)) % 1'000'000'000ull;
}

} // namespace zelk
