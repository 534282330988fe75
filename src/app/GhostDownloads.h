#pragma once
// Runs of the boards raced as ghosts: a downloaded run is used only when it re-simulates to the
// score its board shows (and, for a day's board, is of that day's track), and is kept beside the
// saves under its board and rank, so the same ghost is there offline after the first download.

#include "replay/Replay.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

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

    // The file a board's run at `rank` is kept in (all time when `seed` is empty).
    std::filesystem::path keptPath(std::optional<std::uint64_t> seed, int rank) const;

    // Checks `bytes`, the run at `rank` that the board shows with `boardScore`, and keeps it.
    std::optional<replay::Replay> accept(std::span<const std::uint8_t> bytes,
                                         std::int64_t boardScore, std::optional<std::uint64_t> seed,
                                         int rank, std::string& error);
    // The run kept for `rank`, checked again (the file may have been changed since).
    std::optional<replay::Replay> kept(std::optional<std::uint64_t> seed, int rank,
                                       std::string& error) const;

private:
    std::optional<replay::Replay> check(std::span<const std::uint8_t> bytes,
                                        std::optional<std::int64_t> boardScore,
                                        std::optional<std::uint64_t> seed,
                                        std::string& error) const;

    const Settings& settings_;
    platform::ReplayFiles& files_;
};

} // namespace zelk
