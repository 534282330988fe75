#pragma once
// This process's memory as the kernel counts it, for the soak run's summary (Linux).

#include <cstdint>

namespace zelk::autoplay {

// Resident set size now, in KiB; 0 when it cannot be read.
std::int64_t residentKiB();
// The most the resident set has been since the process started, in KiB.
std::int64_t peakResidentKiB();

} // namespace zelk::autoplay
