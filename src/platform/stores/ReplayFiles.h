#pragma once
// The replays kept with the saves: the best run of the data folder (by score) and the last run,
// each one file next to the save database. A file is replaced whole (written beside it, synced,
// renamed over it, and the folder synced), so a crash leaves the old file or the new one, never
// a mix, and a replay the game has kept is on disk before the next run starts.

#include "replay/ReplayFormat.h"
#include "replay/RunRecorder.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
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
    // Settles the writes handed over (see above) and stops the worker.
    ~ReplayFiles() override;
    ReplayFiles(const ReplayFiles&) = delete;
    ReplayFiles& operator=(const ReplayFiles&) = delete;

    // A finished run becomes the last run, and the best when it scores more than the best; a
    // daily run becomes the daily best when it is the first of its day or beats that day's best.
    // A run the built-in player pressed in is only ever the last run: the best and daily best
    // are what the board is sent, and they are the player's own.
    // The files are written by the worker; a failed write is logged by the main thread later
    // (`passOnNotes`, `settle`) and the best it was to replace stays the best.
    void runEnded(const std::vector<std::uint8_t>& encoded, const replay::RunResult& result,
                  std::int32_t dailyDay, bool builtInPlayer) override;
    // Returns once every file handed over is written (or has failed), its notes logged.
    void settle() override;
    // Logs what the worker found since the last call; nothing to do (one atomic load) when all
    // went well. Main thread only.
    void passOnNotes() override;

    std::filesystem::path bestPath() const { return folder_ / bestName; }
    std::filesystem::path lastPath() const { return folder_ / lastName; }
    std::filesystem::path dailyPath() const { return folder_ / dailyName; }
    std::optional<std::int32_t> bestScore() const { return bestScore_; }
    const std::filesystem::path& folder() const { return folder_; }

    // Replaces `path` whole, as above, at once; a failure is logged and leaves the old file.
    bool replaceFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
    // The same from any thread, logging nothing: on failure `error` says which step failed and
    // why.
    bool writeWhole(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                    std::string& error) const;

private:
    enum Slot : std::size_t { Last, Best, Daily, Slots };
    // One file's write waiting for the worker. `before*`: the kept run's score (and day's seed)
    // before this write was asked for, given back when the write fails.
    struct Pending {
        std::vector<std::uint8_t> bytes;
        bool queued = false;
        bool failed = false;
        std::optional<std::int32_t> beforeScore;
        std::uint64_t beforeSeed = 0;
    };

    std::filesystem::path slotPath(std::size_t slot) const;
    // Hands `bytes` to the worker for `slot`'s file (written at once where there is none:
    // false when that failed, logged). `before*` as in Pending.
    bool hand(Slot slot, const std::vector<std::uint8_t>& bytes,
              std::optional<std::int32_t> beforeScore, std::uint64_t beforeSeed);
    void work();

    // The kept replay's claimed result and seed, or nothing. A damaged one is set aside; one of
    // another format or simulation version is kept where it is, and logged as such.
    std::optional<replay::ReplaySummary> readKept(const std::filesystem::path& path,
                                                  const char* name);

    std::filesystem::path folder_;
    engine::Log& log_;
    std::optional<std::int32_t> bestScore_;
    std::optional<std::int32_t> dailyBestScore_;
    std::uint64_t dailyBestSeed_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;    // work for the worker, or time to stop
    std::condition_variable settled_; // the worker has nothing left to write
    std::array<Pending, Slots> pending_;
    std::vector<std::string> notes_; // for the log, from the worker
    std::atomic<bool> notesWaiting_{false};
    bool writing_ = false;
    bool stopping_ = false;
    std::thread worker_; // started at the first finished run
};

// Reads a whole replay file; throws replay::ReplayError naming the problem.
std::vector<std::uint8_t> readReplayFile(const std::filesystem::path& path);

} // namespace zelk::platform
