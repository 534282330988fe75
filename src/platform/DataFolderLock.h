#pragma once
// One running game per data folder: an advisory lock (flock) on the folder itself, held for the
// whole launch. The kernel drops it when the process ends in any way, so a crash never leaves
// the folder locked, and no lock file is left behind.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace zelk::platform {

// Another running copy holds the folder; the message says so.
class SavesInUseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DataFolderLock {
public:
    // Throws SavesInUseError when another process holds the folder. When the folder cannot be
    // locked at all (a file system without locks), the launch goes on unlocked: problem() says
    // why, for a warning.
    explicit DataFolderLock(const std::filesystem::path& folder);
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

    const std::string& problem() const { return problem_; }

private:
    int fd_ = -1;
    std::string problem_;
};

} // namespace zelk::platform
