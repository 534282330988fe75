#pragma once
// A board as the online clients' dumps show it (`dump services`, the page's "online" query),
// and the start screen's board ghost (`dump boardghost`, the page's "boardghost").

#include "game/services/RunLink.h"
#include "protocol/ClientMessages.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace engine {
class World;
}

namespace zelk {

struct DailyRunState;

nlohmann::json boardJson(const std::optional<protocol::BoardView>& board);
// The best run the server stored, as Share links it.
nlohmann::json sharedRunJson(const std::optional<SharedRun>& run);
// The ghost chosen for the daily run, what the start screen says of it, and an all-time run raced.
nlohmann::json boardGhostJson(const DailyRunState& daily, const engine::World& world);

} // namespace zelk
