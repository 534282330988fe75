#pragma once
// What both online clients send and show of the runs: the kept replay a report sends, and the
// lines of the leaderboard screen.

#include "game/services/RunLink.h"
#include "online/OnlineOptions.h"
#include "protocol/ClientMessages.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zelk::online {

inline constexpr int boardRows = 10;

// A kept replay to send, or nothing: none kept, or one the built-in player pressed in (the
// replay files never keep one as a best; one put there by hand is not sent either). A replay
// that does not decode is sent as it is: the server's refusal names what is wrong with it.
std::optional<std::vector<std::uint8_t>> reportableReplay(const std::filesystem::path& file);

// The seed of a replay that decodes, for the day's board.
std::optional<std::uint64_t> replaySeed(const std::vector<std::uint8_t>& replay,
                                        std::int64_t& claimedScore, std::string& error);

// The leaderboard screen: the top of the all-time board (each entry this game can replay
// offered to race), the player's place, the day's leader.
std::vector<ScreenLine> boardLines(const std::optional<protocol::BoardView>& board,
                                   const std::optional<protocol::BoardView>& daily);

// The run a board offers to share: the player's own entry, else the board's first; nothing
// without a stored run behind it.
std::optional<SharedRun> runToShare(const std::optional<protocol::BoardView>& board,
                                    const std::string& serverUrl, std::int64_t playerId);

} // namespace zelk::online
