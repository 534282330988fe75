/*
 * Moves a file and its companions to a free name by hard links, or by renames where links are
 * refused. setAside lists the companions that exist, then tries numbered names until one can be
 * claimed. With links, the original names go only once the whole copy is linked and the folder
 * synced. The helpers report failure through errno, so its value has to be read before another
 * system call replaces it.
 */
#include "platform/stores/SetAside.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace zelk::platform {

namespace {

// Looks at the link itself, so a dangling symbolic link still counts as a name in use. A path that
// cannot be examined counts as absent.
bool present(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::string systemError() {
    return std::strerror(errno);
}

// File systems without hard links (FAT and the like) say so with one of these.
bool noLinks(int error) {
    return error == EPERM || error == EXDEV || error == ENOTSUP || error == EOPNOTSUPP ||
           error == EMLINK || error == ENOSYS;
}

// A rename that never replaces a file already at `to` (EEXIST then).
int renameNoReplace(const char* from, const char* to) {
#ifdef __EMSCRIPTEN__
    // The browser's file system has no renameat2; nothing else writes the page's folder
    // between the check and the rename.
    if (present(to)) {
        errno = EEXIST;
        return -1;
    }
    return std::rename(from, to);
#else
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#endif
}

} // namespace

bool syncFolder(const std::filesystem::path& folder) {
    const char* path = folder.empty() ? "." : folder.c_str();
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    // Closing may change errno, and setAside builds its message from it after this returns.
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

SetAsideResult setAside(const std::filesystem::path& file, const std::string& base,
                        std::span<const std::string_view> companionSuffixes) {
    const std::filesystem::path folder = file.parent_path();
    std::vector<std::string_view> companions;
    for (std::string_view suffix : companionSuffixes) {
        if (present(file.string() + std::string(suffix))) {
            companions.push_back(suffix);
        }
    }
    const auto companion = [](const std::filesystem::path& of, std::string_view suffix) {
        return std::filesystem::path(of.string() + std::string(suffix));
    };

    bool linked = false;
    std::filesystem::path copy;
    for (int n = 1; n < 10000; ++n) {
        // Tries base, then base-2, base-3 and so on, up to base-9999.
        copy = n == 1 ? base : base + "-" + std::to_string(n);
        bool taken = false;
        for (std::string_view suffix : companionSuffixes) {
            // Every suffix is checked, not just those the file has: a stale companion under the
            // new name would otherwise be paired with the copy.
            taken = taken || present(companion(copy, suffix));
        }
        if (taken) {
            continue;
        }
        // Creating the link both tests and claims the name, since link fails with EEXIST instead
        // of replacing.
        if (::link(file.c_str(), copy.c_str()) == 0) {
            linked = true;
            break;
        }
        if (errno == EEXIST) {
            continue;
        }
        if (!noLinks(errno)) {
            return {{}, systemError()};
        }
        // No links here: renames that never replace, companions first, the file last.
        if (present(copy)) {
            continue;
        }
        for (std::string_view suffix : companions) {
            if (renameNoReplace(companion(file, suffix).c_str(), companion(copy, suffix).c_str()) !=
                0) {
                return {{}, "its " + std::string(suffix) + " could not be moved: " + systemError()};
            }
        }
        if (renameNoReplace(file.c_str(), copy.c_str()) != 0) {
            return {{}, systemError()};
        }
        syncFolder(folder);
        return {copy, {}};
    }
    if (!linked) {
        return {{}, "no free name for the copy"};
    }
    for (std::string_view suffix : companions) {
        if (::link(companion(file, suffix).c_str(), companion(copy, suffix).c_str()) != 0) {
            // The reason is put together before the unlinks below, which may overwrite errno.
            const std::string why =
                "its " + std::string(suffix) + " could not be copied: " + systemError();
            for (std::string_view made : companions) {
                ::unlink(companion(copy, made).c_str());
            }
            ::unlink(copy.c_str());
            return {{}, why};
        }
    }
    // The copy's names must reach the disk before the original name goes, or a power cut could
    // lose both.
    if (!syncFolder(folder) || ::unlink(file.c_str()) != 0) {
        const std::string why = systemError();
        if (present(file)) {
            return {{}, why}; // the copy stays beside it, which costs nothing but space
        }
    }
    for (std::string_view suffix : companions) {
        ::unlink(companion(file, suffix).c_str());
    }
    syncFolder(folder);
    return {copy, {}};
}

} // namespace zelk::platform
