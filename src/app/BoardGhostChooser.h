#pragma once
// Ghosts from the leaderboard, fetched, checked and raced without stalling a frame: the board
// read and the download go through the game-services client (BoardRuns, its own thread), the
// re-simulation check and the kept file through a CheckWorker (between frames in the page); each
// answer comes back on the main thread, where only the newest request is acted on. What a daily
// run's chooser asked for is raced in that day's runs, falling back to the player's own ghost, with
// a note on the start screen, when it cannot be fetched or fails its check; with the server out of
// reach, the copy kept for it is checked again and raced. An all-time board's run is raced on its
// own track: the launch's runs switch to its seed (leaving the daily run), at once when no run has
// begun.

#include "app/CheckWorker.h"
#include "game/daily/BoardGhosts.h"
#include "game/services/BoardRuns.h"
#include "replay/Replay.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class World;
}

namespace zelk {

class GhostDownloads;
class GhostRun;
struct GameContext;

class BoardGhostChooser final : public BoardGhosts {
public:
    // `source` (null: no server, only the kept copies) and the rest must outlive it.
    BoardGhostChooser(engine::World& world, BoardRuns* source, const GhostDownloads& downloads);

    // A launch part: puts itself in the context, and takes the launch's DailyRunState from it.
    void attach(GameContext& context);
    // The client the runs come from, when it is made after the chooser.
    void useSource(BoardRuns* source) { source_ = source; }
    // The ghost that races what is chosen; set before the first frame.
    void raceWith(GhostRun& ghost) { ghost_ = &ghost; }

    void chooseDaily(GhostChoice choice, std::uint64_t seed) override;
    // The all-time board's run at `rank`, on its track.
    void raceAllTime(int rank);
    // The run at `spot`, raced wherever its track is played (no change of track).
    void raceAt(BoardSpot spot);

    // Blocks until the checks handed over are done (their answers are taken in the next frame)
    // or `seconds` pass. For the console.
    bool waitChecks(double seconds) { return checks_.waitIdle(seconds); }
    // How long the last check of a ghost took, in milliseconds (0 before the first).
    double lastCheckMilliseconds() const { return checks_.lastJobMilliseconds(); }

private:
    enum class Purpose { Daily, AllTime, Anywhere };
    struct Request {
        BoardSpot spot;
        Purpose purpose = Purpose::Anywhere;
        int serial = 0;
    };
    struct Outcome {
        std::optional<replay::Replay> run;
        std::string error;
        bool fromKept = false;
        bool keptMissing = false; // no copy was kept to fall back on
    };

    void fetch(Request request);
    void fetched(const Request& request, BoardRunReply reply);
    void checked(const Request& request, const BoardRunReply& reply, Outcome outcome);
    void refused(const Request& request, const std::string& why, const std::string& note);
    // Runs `job` on the worker and hands its outcome to `checked` on the main thread.
    void check(const Request& request, BoardRunReply reply, bool download);
    void startRace(const Request& request, const BoardRunReply& reply, replay::Replay run);
    void tell(std::string note);
    std::string which(const Request& request) const;

    engine::World& world_;
    BoardRuns* source_;
    const GhostDownloads& downloads_;
    GhostRun* ghost_ = nullptr;
    DailyRunState* daily_ = nullptr;
    CheckWorker checks_;
    std::array<int, 3> serials_{}; // of each purpose's newest request: older answers are dropped
    // The daily ghost raced or on its way: that day's seed and choice.
    std::optional<std::uint64_t> dailySeed_;
    GhostChoice dailyChoice_ = GhostChoice::Mine;
};

} // namespace zelk
