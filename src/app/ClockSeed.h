#pragma once

#include <cstdint>

namespace zelk {

// A seed for a run started without --seed: different from launch to launch. The only place
// the game reads the wall clock for its simulation; it is printed so the run can be repeated.
std::uint64_t clockSeed();

} // namespace zelk
