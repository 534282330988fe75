#pragma once
// The seeded random generator of a world. One instance per world: the same seed and the same
// sequence of calls give the same numbers on every machine (no std:: distributions, whose
// results differ between standard libraries).

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }

    void reseed(std::uint64_t seed);
    std::uint64_t seed() const { return seed_; }

    // Uniform from 0 to 1 with both ends possible.
    float value();
    // Uniform between the two bounds, both ends possible.
    float range(float low, float high);
    // Raw 64 random bits.
    std::uint64_t next();

    // The seed of stream `stream`, item `index`, of a generator seeded with `seed`: draws that
    // must not depend on how many numbers were drawn before them get a stream of their own.
    static std::uint64_t streamSeed(std::uint64_t seed, std::uint64_t stream, std::uint64_t index);

private:
    std::uint64_t seed_ = 1;
    std::uint64_t state_[4] = {};
};

} // namespace engine
