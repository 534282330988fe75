/*
 * Inspects the save files with plain file calls, without going through SQLite. checkSaveFiles
 * looks at the database and then at its -wal and -shm files, and returns the first thing that
 * would stop SQLite from using them. readWalFrames reads the journal's header and counts the
 * frames up to the last commit. Run checkSaveFiles before this process opens the database: closing
 * a descriptor drops the POSIX locks the process holds on that file, including SQLite's.
 */
#include "platform/stores/SaveFileChecks.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace zelk::platform {

namespace {

// The two magic numbers differ in the last bit, which selects the byte order for the checksum
// words. The header fields themselves are big-endian in both cases.
constexpr std::uint32_t WalMagicLittleEndian = 0x377f0682;
constexpr std::uint32_t WalMagicBigEndian = 0x377f0683;
constexpr std::uint32_t WalFormatVersion = 3007000;
constexpr std::size_t WalHeaderBytes = 32;
constexpr std::size_t WalFrameHeaderBytes = 24;

std::uint32_t bigEndian(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

std::uint32_t littleEndian(const unsigned char* bytes) {
    return (std::uint32_t{bytes[3]} << 24) | (std::uint32_t{bytes[2]} << 16) |
           (std::uint32_t{bytes[1]} << 8) | std::uint32_t{bytes[0]};
}

// SQLite's WAL checksum over the first 24 bytes of the header; the magic number says in which
// byte order the words are read.
bool headerChecksumMatches(const std::array<unsigned char, WalHeaderBytes>& header,
                           bool bigEndianWords) {
    std::uint32_t s0 = 0;
    std::uint32_t s1 = 0;
    for (std::size_t i = 0; i < 24; i += 8) {
        const auto word = [&](std::size_t at) {
            return bigEndianWords ? bigEndian(&header[at]) : littleEndian(&header[at]);
        };
        // Each sum feeds the other and wraps at 32 bits. The three rounds start at bytes 0, 8 and
        // 16, so the salts in bytes 16 to 23 are covered; the stored sums follow at 24 and 28.
        s0 += word(i) + s1;
        s1 += word(i + 4) + s0;
    }
    return s0 == bigEndian(&header[24]) && s1 == bigEndian(&header[28]);
}

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    return "not a regular file";
}

// A regular file must open for reading and writing, as SQLite will need it. What is wrong, with
// "can only be read" when only permissions (or a read-only file system) stand in the way.
std::optional<std::string> cannotWrite(const std::filesystem::path& file) {
    // The path may have changed since lstat: O_NOFOLLOW refuses a link put there, and O_NONBLOCK
    // keeps the open from waiting on a FIFO or device. Nothing is created or truncated.
    const int fd = ::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        const bool readOnly = error == EACCES || error == EPERM || error == EROFS;
        return (readOnly ? "can only be read: " : "cannot be opened: ") +
               std::string(std::strerror(error));
    }
    ::close(fd);
    return std::nullopt;
}

} // namespace

// A missing file is no problem, since SQLite creates what it needs. The flag is true only when the
// database path itself holds something that is neither a link nor a regular file; all other
// problems carry false.
std::optional<SaveFileProblem> checkSaveFiles(const std::filesystem::path& database) {
    struct stat info {};
    // lstat describes a link itself where stat would describe its target, so the link test below
    // depends on it.
    if (::lstat(database.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) {
            return SaveFileProblem{false, "it is a symbolic link, which is not followed"};
        }
        if (!S_ISREG(info.st_mode)) {
            return SaveFileProblem{true, kindOf(info.st_mode)};
        }
        if (const auto error = cannotWrite(database)) {
            return SaveFileProblem{false, "the file " + *error};
        }
    } else if (errno != ENOENT) {
        return SaveFileProblem{false, std::strerror(errno)};
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::filesystem::path side = database.string() + suffix;
        const std::string name = side.filename().string();
        if (::lstat(side.c_str(), &info) != 0) {
            if (errno == ENOENT) {
                continue;
            }
            return SaveFileProblem{false, name + ": " + std::strerror(errno)};
        }
        if (S_ISLNK(info.st_mode)) {
            return SaveFileProblem{false, name + " is a symbolic link, which is not followed"};
        }
        if (!S_ISREG(info.st_mode)) {
            return SaveFileProblem{false, name + " is " + kindOf(info.st_mode)};
        }
        if (const auto error = cannotWrite(side)) {
            return SaveFileProblem{false, name + " " + *error};
        }
    }
    return std::nullopt;
}

WalFrames readWalFrames(const std::filesystem::path& wal) {
    WalFrames frames;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(wal, ec))) {
        return frames;
    }
    frames.bytes = std::filesystem::file_size(wal, ec);
    std::ifstream in(wal, std::ios::binary);
    std::array<unsigned char, WalHeaderBytes> header{};
    if (ec || !in.read(reinterpret_cast<char*>(header.data()), header.size())) {
        return frames;
    }
    const std::uint32_t magic = bigEndian(&header[0]);
    const std::uint32_t pageSize = bigEndian(&header[8]);
    // A power of two has a single bit set, so ANDing it with itself minus one gives 0: 4096 & 4095
    // is 0, while 5000 & 4999 is not.
    const bool pageSizeValid =
        pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    frames.headerValid = (magic == WalMagicLittleEndian || magic == WalMagicBigEndian) &&
                         bigEndian(&header[4]) == WalFormatVersion && pageSizeValid &&
                         headerChecksumMatches(header, magic == WalMagicBigEndian);
    if (!frames.headerValid) {
        return frames;
    }
    const std::uintmax_t frameBytes = WalFrameHeaderBytes + pageSize;
    std::array<unsigned char, WalFrameHeaderBytes> frame{};
    // Only whole frames count. With 4096-byte pages a frame takes 4120 bytes, so frame 0 starts at
    // 32, frame 1 at 4152, and two frames need 8272 bytes; a file one byte shorter yields one.
    for (std::uint32_t index = 0;
         WalHeaderBytes + (std::uintmax_t{index} + 1) * frameBytes <= frames.bytes; ++index) {
        in.seekg(static_cast<std::streamoff>(WalHeaderBytes + index * frameBytes));
        if (!in.read(reinterpret_cast<char*>(frame.data()), frame.size())) {
            break;
        }
        // Frames of an earlier round of the journal carry other salts.
        if (std::memcmp(&frame[8], &header[16], 8) != 0) {
            break;
        }
        // This field is nonzero only in the frame that ends a transaction. If frame 2 has it and
        // frames 3 and 4 do not, the count stays at 3 and the unfinished tail is left out.
        if (bigEndian(&frame[4]) != 0) {
            frames.committedFrames = index + 1;
        }
    }
    return frames;
}

} // namespace zelk::platform
