#pragma once
// The replays kept with the saves: the best run of the data folder (by score) and the last run,
// each one file next to the save database. A file is replaced whole (written beside it, synced,
// renamed over it, and the folder synced), so a crash leaves the old file or the new one, never
// a mix, and a replay the game has kept is on disk before the next run starts.

#include "replay/ReplayFormat.h"
#include "replay/RunRecorder.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace engine {
class Log;
}

namespace zelk::platform {

class ReplayFiles final : public replay::ReplayShelf {
public:
    static constexpr const char* bestName = "best-run.replay";
    static constexpr const char* lastName = "last-run.replay";
    static constexpr const char* dailyName = "daily-best.replay";

    // Reads the best run's score from its file; a damaged one is logged and set aside, one of
    // another version logged and kept.
    ReplayFiles(std::filesystem::path folder, engine::Log& log);

    // A finished run becomes the last run, and the best when it scores more than the best; a
    // daily run becomes the daily best when it is the first of its day or beats that day's best.
    // A run the built-in player pressed in is only ever the last run: the best and daily best
    // are what the board is sent, and they are the player's own.
    void runEnded(const std::vector<std::uint8_t>& encoded, const replay::RunResult& result,
                  std::int32_t dailyDay, bool builtInPlayer) override;

    std::filesystem::path bestPath() const { return folder_ / bestName; }
    std::filesystem::path lastPath() const { return folder_ / lastName; }
    std::filesystem::path dailyPath() const { return folder_ / dailyName; }
    std::optional<std::int32_t> bestScore() const { return bestScore_; }
    const std::filesystem::path& folder() const { return folder_; }

    // Replaces `path` whole, as above; a failure is logged and leaves the old file.
    bool replaceFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

private:
    // The kept replay's claimed result and seed, or nothing. A damaged one is set aside; one of
    // another format or simulation version is kept where it is, and logged as such.
    std::optional<replay::ReplaySummary> readKept(const std::filesystem::path& path,
                                                  const char* name);

    std::filesystem::path folder_;
    engine::Log& log_;
    std::optional<std::int32_t> bestScore_;
    std::optional<std::int32_t> dailyBestScore_;
    std::uint64_t dailyBestSeed_ = 0;
};

// Reads a whole replay file; throws replay::ReplayError naming the problem.
std::vector<std::uint8_t> readReplayFile(const std::filesystem::path& path);

} // namespace zelk::platform
