#pragma once
// Runs of the boards raced as ghosts: a downloaded run is used only when it re-simulates to the
// score its board shows (and, for a day's board, is of that day's track), and is kept beside the
// saves under its board and spot, so the same ghost is there offline after the first download.
// A day's kept ghosts are for that day: keeping one drops those of other days.
// The checks and the files touch nothing of the launch's, so they may run on any thread.

#include "game/services/BoardRuns.h"
#include "replay/Replay.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zelk {

struct Settings;

namespace platform {
class ReplayFiles;
}

class GhostDownloads {
public:
    // `settings` and `files` must outlive it.
    GhostDownloads(const Settings& settings, platform::ReplayFiles& files)
        : settings_(settings), files_(files) {}

    // The file the run at `spot` is kept in: ghost-alltime-RANK, ghost-daily-SEED-RANK, and
    // ghost-daily-SEED-next for the run just above the player's own.
    std::filesystem::path keptPath(const BoardSpot& spot) const;

    // Checks `bytes`, the run at `spot` that the board shows with `boardScore` (unknown: the
    // run is only checked to make what it claims), and keeps it; nothing, with `error`, when
    // it fails the check or cannot be kept.
    std::optional<replay::Replay> accept(std::span<const std::uint8_t> bytes,
                                         std::optional<std::int64_t> boardScore,
                                         const BoardSpot& spot, std::string& error) const;
    // The run kept for `spot`, checked again (the file may have been changed since); with
    // `boardScore`, it must make that score too.
    std::optional<replay::Replay>
    kept(const BoardSpot& spot, std::optional<std::int64_t> boardScore, std::string& error) const;
    // The bytes kept for `spot`, unchecked (empty when none): what a download is compared with.
    std::vector<std::uint8_t> keptBytes(const BoardSpot& spot) const;

private:
    std::optional<replay::Replay> check(std::span<const std::uint8_t> bytes,
                                        std::optional<std::int64_t> boardScore,
                                        std::optional<std::uint64_t> seed,
                                        std::string& error) const;
    // Removes the daily ghosts kept for days other than `seed`'s.
    void dropOtherDays(std::uint64_t seed) const;

    const Settings& settings_;
    platform::ReplayFiles& files_;
};

} // namespace zelk
