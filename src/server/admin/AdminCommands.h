#pragma once
// `zelk-drift-server admin ...`: moderation run against the database, the way operators of a
// board remove cheaters and check stored runs after a new simulation version.
//
//   admin hide PLAYER --reason TEXT   take the player's scores off every board (kept)
//   admin unhide PLAYER               put them back
//   admin flagged [--limit N]         the runs the checks refused (copies), newest first
//   admin reverify [--player ID]      re-simulate stored replays under this server's
//                                     simulation and list those that no longer give their score
//
// Each also takes --config FILE and --database CONNINFO as the server does.

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::server {

// `args` starts after "admin". Returns the exit code (0, 1 a failure, 2 bad options).
int runAdmin(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

// The bytes of a replay of any simulation version, relabelled as this server's version (the
// prelude's number and the checksum), so that the current simulation can play it.
std::vector<std::uint8_t> asCurrentSimulation(std::vector<std::uint8_t> bytes);

} // namespace zelk::server
