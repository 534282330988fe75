#pragma once
// The replays kept with the saves: the best run of the data folder (by score) and the last run,
// each one file next to the save database. A file is replaced whole (written beside it, synced,
// renamed over it, and the folder synced), so a crash leaves the old file or the new one, never
// a mix, and a replay the game has kept is on disk before the next run starts.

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

    // Reads the best run's score from its file; a damaged one is logged and set aside.
    ReplayFiles(std::filesystem::path folder, engine::Log& log);

    // A finished run becomes the last run, and the best when it scores more than the best.
    void runEnded(const std::vector<std::uint8_t>& encoded,
                  const replay::RunResult& result) override;

    std::filesystem::path bestPath() const { return folder_ / bestName; }
    std::filesystem::path lastPath() const { return folder_ / lastName; }
    std::optional<std::int32_t> bestScore() const { return bestScore_; }

private:
    bool replaceFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

    std::filesystem::path folder_;
    engine::Log& log_;
    std::optional<std::int32_t> bestScore_;
};

// Reads a whole replay file; throws replay::ReplayError naming the problem.
std::vector<std::uint8_t> readReplayFile(const std::filesystem::path& path);

} // namespace zelk::platform
