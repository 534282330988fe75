#pragma once
// Namespace zelk::dumps: the JSON dumps of the run and around it, the state hash, JSON values.
//
// JSON snapshots of the run for the console's `dump` commands, and the console's way to make
// the cube enter or leave a volume of a given tag. Every function finds the objects by tag in
// the world it is given; with no game scene loaded the dumps are empty objects.

#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace engine {
class World;
}

namespace zelk::dumps {

// The player's state, as `dump hash` takes it.
nlohmann::json dumpPlayerState(engine::World& world);
// The state and `drawnPosition`, where the window draws the cube this frame (presentation,
// so it stays out of the hash).
nlohmann::json dumpPlayer(engine::World& world);
nlohmann::json dumpGenerator(engine::World& world);
nlohmann::json dumpPlatforms(engine::World& world);
nlohmann::json dumpCamera(engine::World& world);
// The run's summary line: seed, gameSeconds, level, score, coins, alive, deathCause,
// platformsLaid, poolCopies.
nlohmann::json dumpRun(engine::World& world);

// The cube's PlayerController receives the entry (or exit) of a volume on a probe object with
// this tag, as a contact would. False when there is no cube.
bool triggerContact(engine::World& world, std::string_view tag, bool enter);

} // namespace zelk::dumps
