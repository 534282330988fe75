#include "engine/Random.h"

namespace engine {

namespace {
std::uint64_t splitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
} // namespace

void Random::reseed(std::uint64_t seed) {
    seed_ = seed;
    std::uint64_t x = seed;
    for (auto& word : state_) {
        word = splitMix(x);
    }
}

std::uint64_t Random::streamSeed(std::uint64_t seed, std::uint64_t stream, std::uint64_t index) {
    // Each input goes through its own mixing round, so nearby inputs give unrelated seeds.
    std::uint64_t x = seed;
    std::uint64_t mixed = splitMix(x);
    x = mixed ^ stream;
    mixed = splitMix(x);
    x = mixed ^ index;
    return splitMix(x);
}

std::uint64_t Random::next() { // xoshiro256**
    const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
}

float Random::value() {
    // 24 bits over 2^24 - 1 steps: every result is an exact float and 0 and 1 both occur.
    constexpr std::uint32_t steps = (1u << 24) - 1u;
    const auto k = static_cast<std::uint32_t>(next() >> 40);
    return static_cast<float>(k) / static_cast<float>(steps);
}

float Random::range(float low, float high) {
    return low + (high - low) * value();
}

} // namespace engine
