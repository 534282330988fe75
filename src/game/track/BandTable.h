#pragma once
// The per-level selection bands of the generator. Levels 1 to 5 have a row each, every level
// from 6 on takes the last row, and a level of 0 or below has none (the bands stay as they are).

#include <cstdint>
#include <optional>

namespace zelk {

class PlatformManager;

struct BandRow {
    float firstUp;    // = SecondLow
    float secondHigh; // = ThirdLow
    float thirdHigh;  // = FourthLow
    float fourthHigh;
};

std::optional<BandRow> bandRowForLevel(std::int32_t level);

// Writes the level's row into the generator's seven band limits, keeping them contiguous.
void writeBands(PlatformManager& generator, std::int32_t level);

} // namespace zelk
