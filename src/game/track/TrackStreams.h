#pragma once
// Where the track's random numbers come from. Every lay draws from a generator of its own,
// seeded from the scene's seed and the lay's number, so the platforms, their kinds and the
// pieces enabled with them depend on the seed and on how many platforms came before, not on
// when the player stopped or turned. Pieces whose draws are not part of the track's shape
// (spike phases, charge sizes, glide speeds) take a stream of their own from the lay's seed.

#include "engine/Random.h"
#include "engine/World.h"

#include <cstdint>

namespace zelk::streams {

inline constexpr std::uint64_t lay = 1;
inline constexpr std::uint64_t spikePhase = 2;
inline constexpr std::uint64_t chargingHealth = 3;
inline constexpr std::uint64_t glideSpeed = 4;

// A generator of the piece's own for this enable, forked from the stream in place (the lay's,
// during a lay): one number of that stream seeds it, whatever the piece then draws.
inline engine::Random ownStream(engine::World& world, std::uint64_t stream) {
    engine::Random& current = world.random();
    return engine::Random(engine::Random::streamSeed(current.seed(), stream, current.next()));
}

} // namespace zelk::streams
