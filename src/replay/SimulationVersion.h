#pragma once
// The version of the simulation a replay was recorded with. A replay re-simulates only under
// the version that made it: raise this whenever a change makes the same inputs give another
// game (another state hash for the same script and seed).

#include <cstdint>

namespace zelk::replay {

inline constexpr std::uint32_t simulationVersion = 1;

} // namespace zelk::replay
