/*
 * Checks the kept replays at start, compares finished runs with their scores and replaces the
 * files from a worker thread. runEnded raises a score at once and hands the bytes to a slot, which
 * work writes with writeWhole. A failed write comes back as a note and a flag, which passOnNotes
 * turns into a log line and the earlier score. The mutex guards the slots, the notes and the
 * writing_ and stopping_ flags; the scores are used without it, so they belong to the main thread.
 * Under Emscripten, hand writes the file itself and no worker starts.
 */
#include "platform/stores/ReplayFiles.h"

#include "engine/Log.h"
#include "game/daily/DailyRun.h"
#include "platform/stores/SetAside.h"
#include "replay/ReplayFormat.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zelk::platform {

namespace {

// Bigger than any replay a reader accepts, so a huge file is refused before it is read.
constexpr std::uintmax_t maxReplayBytes = 64u << 20;

// write may take fewer bytes than asked: 10 of 25 leaves done at 10, and the next call goes on
// from there. A signal that interrupts it before any byte is written only repeats the call.
bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::vector<std::uint8_t> readReplayFile(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        throw replay::ReplayError("no such file");
    }
    // Checked before opening, since opening a pipe could block and a directory has no bytes to
    // read.
    if (!std::filesystem::is_regular_file(status)) {
        throw replay::ReplayError("not a regular file");
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > maxReplayBytes) {
        throw replay::ReplayError("too large to be a replay");
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A file that shrank after its size was taken fails here, because the read reaches the end
    // early. An empty file passes and gives an empty vector.
    if (!in ||
        !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        throw replay::ReplayError("cannot be read");
    }
    return bytes;
}

ReplayFiles::ReplayFiles(std::filesystem::path folder, engine::Log& log)
    : folder_(std::move(folder)), log_(log) {
    if (const auto best = readKept(bestPath(), bestName)) {
        bestScore_ = best->claimed.score;
    }
    if (const auto daily = readKept(dailyPath(), dailyName)) {
        dailyBestScore_ = daily->claimed.score;
        dailyBestSeed_ = daily->seed;
    }
    // The summary is not needed, as the last run competes with nothing; the call is for its check,
    // which moves a damaged file aside.
    readKept(lastPath(), lastName);
}

std::optional<replay::ReplaySummary> ReplayFiles::readKept(const std::filesystem::path& path,
                                                           const char* name) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        return std::nullopt;
    }
    try {
        const std::vector<std::uint8_t> bytes = readReplayFile(path);
        // Read before the full decode, so that a replay decodeReplay refuses for its version still
        // yields its score and seed.
        const replay::ReplaySummary summary = replay::readReplaySummary(bytes);
        try {
            replay::decodeReplay(bytes);
        } catch (const replay::ReplayVersionError& e) {
            // Still the player's run, and still its score: kept as it is, told as what it is.
            log_.write(std::string("the kept replay ") + name + " is of another version (" +
                       e.what() + "); kept as it is");
        }
        return summary;
    } catch (const replay::ReplayError& e) {
        // Kept aside, not deleted, never over an earlier copy: the next run of its kind
        // takes its place.
        const SetAsideResult aside =
            setAside(path, (folder_ / (std::string(name) + ".unreadable")).string());
        log_.write(std::string("the kept replay ") + name + " is unreadable (" + e.what() +
                   (aside.copy.empty() ? "); it could not be moved aside (" + aside.error + ")"
                                       : "); moved aside to " + aside.copy.filename().string()));
        return std::nullopt;
    }
}

ReplayFiles::~ReplayFiles() {
    if (worker_.joinable()) {
        {
            // Set under the mutex so that the worker cannot miss it between testing stopping_ and
            // starting to wait.
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        worker_.join(); // it stops once nothing is left to write
    }
    passOnNotes();
}

std::filesystem::path ReplayFiles::slotPath(std::size_t slot) const {
    switch (slot) {
    case Best:
        return bestPath();
    case Daily:
        return dailyPath();
    default:
        return lastPath();
    }
}

void ReplayFiles::runEnded(const std::vector<std::uint8_t>& encoded,
                           const replay::RunResult& result, std::int32_t dailyDay,
                           bool builtInPlayer) {
    passOnNotes(); // an earlier failure gives back its best before this run is compared
    hand(Last, encoded, std::nullopt, 0);
    if (builtInPlayer) {
        return;
    }
    // A tie keeps the earlier run, and with no best yet a run of any score is taken.
    if (!bestScore_ || result.score > *bestScore_) {
        const std::optional<std::int32_t> before = bestScore_;
        bestScore_ = result.score;
        if (!hand(Best, encoded, before, 0)) {
            bestScore_ = before;
        }
    }
    if (dailyDay != 0) {
        const std::uint64_t seed = dailySeed(dailyDay);
        // The seed tells the days apart: a run of 100 on a new day replaces the 900 of the day
        // before, while on the same day it would have to beat 900.
        if (!dailyBestScore_ || dailyBestSeed_ != seed || result.score > *dailyBestScore_) {
            const std::optional<std::int32_t> before = dailyBestScore_;
            const std::uint64_t beforeSeed = dailyBestSeed_;
            dailyBestScore_ = result.score;
            dailyBestSeed_ = seed;
            if (!hand(Daily, encoded, before, beforeSeed)) {
                dailyBestScore_ = before;
                dailyBestSeed_ = beforeSeed;
            }
        }
    }
}

bool ReplayFiles::hand(Slot slot, const std::vector<std::uint8_t>& bytes,
                       std::optional<std::int32_t> beforeScore, std::uint64_t beforeSeed) {
#ifdef __EMSCRIPTEN__
    // No threads in the page: written at once.
    (void)beforeScore;
    (void)beforeSeed;
    std::string error;
    if (writeWhole(slotPath(slot), bytes, error)) {
        return true;
    }
    log_.write(error);
    return false;
#else
    {
        const std::lock_guard lock(mutex_);
        Pending& pending = pending_[slot];
        // With 100 in the file and 200 queued, a run of 300 may arrive before the worker takes the
        // 200. Only the 300 is then written, and its failure must give back 100, not 200.
        if (!pending.queued) {
            // Queued already: the kept run to give back is still the one before that write.
            pending.beforeScore = beforeScore;
            pending.beforeSeed = beforeSeed;
        }
        pending.bytes.assign(bytes.begin(), bytes.end()); // the buffer's room is kept
        pending.queued = true;
        pending.failed = false;
        if (!worker_.joinable()) {
            worker_ = std::thread(&ReplayFiles::work, this);
        }
    }
    // Notified after the lock is released, so the worker does not wake only to wait for the mutex.
    wake_.notify_one();
    return true;
#endif
}

// Holds the mutex except while writing a file, so the main thread can hand over the next run
// without waiting for the disk.
void ReplayFiles::work() {
    std::vector<std::uint8_t> bytes;
    std::string error;
    std::unique_lock lock(mutex_);
    for (;;) {
        std::size_t slot = 0;
        while (slot < Slots && !pending_[slot].queued) {
            ++slot;
        }
        if (slot == Slots) {
            writing_ = false;
            settled_.notify_all();
            // Tested only when no slot is queued, so everything handed over is attempted before
            // the worker ends.
            if (stopping_) {
                return;
            }
            // The lock is held from the scan to this wait, so no run can be queued unseen in
            // between. Any wake-up, even a spurious one, scans the slots again.
            wake_.wait(lock);
            continue;
        }
        Pending& pending = pending_[slot];
        // Cleared before the write, so that a run handed over meanwhile queues the slot again and
        // gets its own write.
        pending.queued = false;
        bytes.swap(pending.bytes);
        // Copied because hand may put a newer run's values in the slot while the lock is released.
        const std::optional<std::int32_t> beforeScore = pending.beforeScore;
        const std::uint64_t beforeSeed = pending.beforeSeed;
        // The slot no longer counts as queued, so this flag is what keeps settle waiting until the
        // file is done.
        writing_ = true;
        lock.unlock();
        const bool written = writeWhole(slotPath(slot), bytes, error);
        lock.lock();
        // If 200 fails over a file of 100 while 300 waits, the waiting write carries 200 as its
        // earlier score. It is set back to 100 here, so that a second failure gives back what the
        // file holds.
        if (!written) {
            notes_.push_back(error);
            notesWaiting_.store(true, std::memory_order_release);
            // The file still holds the run from before this write.
            pending.beforeScore = beforeScore;
            pending.beforeSeed = beforeSeed;
            pending.failed = !pending.queued; // a later write of the same file is on its way
        }
    }
}

void ReplayFiles::settle() {
    {
        std::unique_lock lock(mutex_);
        // Returns at once when no worker was ever started, as nothing is queued or being written
        // then.
        settled_.wait(lock, [&] {
            if (writing_) {
                return false;
            }
            for (const Pending& pending : pending_) {
                if (pending.queued) {
                    return false;
                }
            }
            return true;
        });
    }
    passOnNotes();
}

void ReplayFiles::passOnNotes() {
    if (!notesWaiting_.load(std::memory_order_acquire)) {
        return;
    }
    std::vector<std::string> notes;
    {
        const std::lock_guard lock(mutex_);
        // Taken out under the lock and logged after it, so the worker is not held up by the log.
        notes.swap(notes_);
        notesWaiting_.store(false, std::memory_order_relaxed);
        if (pending_[Best].failed) {
            pending_[Best].failed = false;
            bestScore_ = pending_[Best].beforeScore;
        }
        if (pending_[Daily].failed) {
            pending_[Daily].failed = false;
            dailyBestScore_ = pending_[Daily].beforeScore;
            dailyBestSeed_ = pending_[Daily].beforeSeed;
        }
        // The last run has no score to give back, so its flag is only cleared.
        pending_[Last].failed = false;
    }
    for (const std::string& note : notes) {
        log_.write(note);
    }
}

bool ReplayFiles::replaceFile(const std::filesystem::path& path,
                              const std::vector<std::uint8_t>& bytes) {
    std::string error;
    if (writeWhole(path, bytes, error)) {
        return true;
    }
    log_.write(error);
    return false;
}

bool ReplayFiles::writeWhole(const std::filesystem::path& path,
                             const std::vector<std::uint8_t>& bytes, std::string& error) const {
    // Beside the target and so on the same file system, which rename needs to swap the file in one
    // step.
    const std::string temporary = path.string() + ".new";
    // Builds the message from errno before unlink can change it, so errno must still be that of
    // the failed step when this is called.
    auto fail = [&](const char* step) {
        error = "could not keep the replay " + path.filename().string() + " (" + step + ": " +
                std::strerror(errno) + ")";
        ::unlink(temporary.c_str());
        return false;
    };
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        return fail("create");
    }
    // Synced before the rename: otherwise a power loss could leave the final name on a file whose
    // bytes never reached the disk.
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // close may overwrite errno, which fail reports.
    const int savedErrno = errno;
    ::close(fd);
    if (!written) {
        errno = savedErrno;
        return fail("write");
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        return fail("rename");
    }
    // The rename is an entry in the folder, so it is the folder's sync that makes it last through
    // a power loss.
    const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace zelk::platform
