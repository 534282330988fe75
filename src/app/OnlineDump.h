#pragma once
// A board as the online clients' dumps show it (`dump services`, the page's "online" query).

#include "game/services/RunLink.h"
#include "protocol/ClientMessages.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace zelk {

nlohmann::json boardJson(const std::optional<protocol::BoardView>& board);
// The best run the server stored, as Share links it.
nlohmann::json sharedRunJson(const std::optional<SharedRun>& run);

} // namespace zelk
