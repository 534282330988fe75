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
    if (!std::filesystem::is_regular_file(status)) {
        throw replay::ReplayError("not a regular file");
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > maxReplayBytes) {
        throw replay::ReplayError("too large to be a replay");
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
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

void ReplayFiles::runEnded(const std::vector<std::uint8_t>& encoded,
                           const replay::RunResult& result, std::int32_t dailyDay,
                           bool builtInPlayer) {
    replaceFile(lastPath(), encoded);
    if (builtInPlayer) {
        return;
    }
    if (!bestScore_ || result.score > *bestScore_) {
        if (replaceFile(bestPath(), encoded)) {
            bestScore_ = result.score;
        }
    }
    if (dailyDay != 0) {
        const std::uint64_t seed = dailySeed(dailyDay);
        if (!dailyBestScore_ || dailyBestSeed_ != seed || result.score > *dailyBestScore_) {
            if (replaceFile(dailyPath(), encoded)) {
                dailyBestScore_ = result.score;
                dailyBestSeed_ = seed;
            }
        }
    }
}

bool ReplayFiles::replaceFile(const std::filesystem::path& path,
                              const std::vector<std::uint8_t>& bytes) {
    const std::string temporary = path.string() + ".new";
    auto fail = [&](const char* step) {
        log_.write("could not keep the replay " + path.filename().string() + " (" + step + ": " +
                   std::strerror(errno) + ")");
        ::unlink(temporary.c_str());
        return false;
    };
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        return fail("create");
    }
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (!written) {
        errno = savedErrno;
        return fail("write");
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        return fail("rename");
    }
    const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace zelk::platform
