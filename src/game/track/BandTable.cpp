/*
 * Maps a level to the upper edges of four selection bands and copies them into the generator;
 * draws above fourthHigh form a fifth band.
 */
#include "game/track/BandTable.h"

#include "game/track/PlatformManager.h"

#include <array>

namespace zelk {

namespace {
constexpr std::array<BandRow, 6> rows = {{
    {0.4f, 0.55f, 0.7f, 0.85f},
    {0.25f, 0.45f, 0.65f, 0.85f},
    {0.1f, 0.35f, 0.6f, 0.8f},
    {0.05f, 0.25f, 0.55f, 0.75f},
    {0.04f, 0.3f, 0.6f, 0.8f},
    {0.01f, 0.35f, 0.65f, 0.7f},
}};
} // namespace

std::optional<BandRow> bandRowForLevel(std::int32_t level) {
    if (level < 1) {
        return std::nullopt;
    }
    // Level 1 reads index 0, level 5 index 4 and level 6 or above index 5.
    return rows[static_cast<std::size_t>(level < 6 ? level - 1 : 5)];
}

void writeBands(PlatformManager& generator, std::int32_t level) {
    const std::optional<BandRow> row = bandRowForLevel(level);
    if (!row) {
        return;
    }
    // Neighbouring bands share an edge, so no draw falls between them: at level 1, 0.5 lies in the
    // second band, above 0.4 and up to 0.55.
    generator.FirstUp = row->firstUp;
    generator.SecondLow = row->firstUp;
    generator.SecondHigh = row->secondHigh;
    generator.ThirdLow = row->secondHigh;
    generator.ThirdHigh = row->thirdHigh;
    generator.FourthLow = row->thirdHigh;
    generator.FourthHigh = row->fourthHigh;
}

} // namespace zelk
