#pragma once
// Looks at the save file and its companions (-wal, -shm) before SQLite opens them, so that what
// SQLite would silently work around is named instead: a link it would follow, a file it would
// open read-only, a companion it cannot use, an empty file, a journal whose committed frames it
// is about to drop.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zelk::platform {

struct SaveFileProblem {
    // True when the file itself is at fault (it may be moved aside); false when it may be sound
    // and must be left as it is.
    bool damaged = false;
    std::string reason;
};

// The database file and its companions as found. Nothing is created or changed.
std::optional<SaveFileProblem> checkSaveFiles(const std::filesystem::path& database);

// What the headers of a WAL file say, read before SQLite recovers it.
struct WalFrames {
    std::uintmax_t bytes = 0;          // the file's size; 0 when there is none
    bool headerValid = false;          // magic, version, page size and checksum all sound
    std::uint32_t committedFrames = 0; // frames up to the last commit whose salts match the header
};

// The frames count from the frame headers alone, without checking their checksums: SQLite
// keeps fewer only when a committed frame is damaged.
WalFrames readWalFrames(const std::filesystem::path& wal);

} // namespace zelk::platform
