/*
 * Takes an exclusive flock on the folder's own descriptor and keeps it open until destruction.
 * Only a lock held elsewhere throws; other failures leave fd_ at -1 and a text in problem_.
 */
#include "platform/DataFolderLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zelk::platform {

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) {
    // An flock lasts while any copy of the descriptor is open, so O_CLOEXEC keeps it from programs
    // started by exec.
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        problem_ = "cannot open the data folder " + folder.string() +
                   " to lock it: " + std::strerror(errno);
        return;
    }
    int locked = 0;
    do {
        locked = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // Saved first, since close may change errno.
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        if (error == EWOULDBLOCK) {
            throw SavesInUseError("the saves in " + folder.string() +
                                  " are in use by another running copy of the game; close it "
                                  "first (nothing was changed)");
        }
        problem_ = "cannot lock the data folder " + folder.string() + ": " + std::strerror(error);
    }
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) {
        ::close(fd_); // releases the lock
    }
}

} // namespace zelk::platform
