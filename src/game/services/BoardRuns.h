#pragma once
// The runs behind a leaderboard's entries, as a game-services client that knows a server hands
// them out: what the ghosts of other players are fetched through. The bytes are the server's;
// whoever races them checks them first.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelk {

// Which run of a board: the one at a rank, or the one just above the player's own best.
struct BoardSpot {
    std::optional<std::uint64_t> seed; // the day's board of this daily seed; empty: all time
    int rank = 0;                      // 1 and on; 0: the run just above the player's own best
};

struct BoardRunReply {
    // Why the server has no such run, when it said so.
    enum class Missing { None, NoSuchRank, PlayerFirst, PlayerAbsent, NotSignedIn };

    bool found = false;
    Missing missing = Missing::None;
    std::string error;        // why not, when not found
    bool unreachable = false; // not found because the server did not answer: a kept copy may do
    // The entry behind the run (rank 0 when the player is first and there is none above).
    std::int64_t rank = 0;
    std::string displayName;
    std::int64_t score = 0;
    // The run's bytes; empty when `keptIsCurrent`: the copy the caller offered is the run.
    std::vector<std::uint8_t> replay;
    bool keptIsCurrent = false;
};

class BoardRuns {
public:
    virtual ~BoardRuns() = default;
    // Fetches the run at `spot`; `kept` is a copy the caller has of a run there (may be empty),
    // which is not downloaded again when it is still the one. `done` runs once, on the main
    // thread.
    virtual void fetchBoardRun(BoardSpot spot, std::vector<std::uint8_t> kept,
                               std::function<void(BoardRunReply)> done) = 0;
};

} // namespace zelk
