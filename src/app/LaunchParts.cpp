/*
 * Builds the world first, because the stores and replay files write to its log, and prints the
 * stores' opening notes before any scene is started.
 */
#include "app/LaunchParts.h"

namespace zelk {

LaunchParts::LaunchParts(const Settings& settings, const std::filesystem::path& dataFolder,
                         std::uint64_t seed, bool checksInvariants, engine::AudioDevice* audio,
                         std::ostream& err)
    : world(engine::WorldOptions{.seed = seed, .audio = audio}),
      stores(dataFolder, settings, world.log()), replays(dataFolder, world.log()),
      checks(world, checksInvariants), settings_(settings) {
    stores.printOpeningNotes(err);
}

} // namespace zelk
