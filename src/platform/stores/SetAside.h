#pragma once
// Moving a file that cannot be used out of the way while keeping its bytes: under a new name
// that no earlier copy has, with its companion files (a database's -wal and -shm) beside it.
//
// The copy is made as links first and the originals removed after, the file before its
// companions, with the folder synced in between: a kill at any moment leaves either the file
// in place or the whole copy (and at worst a companion SQLite drops beside no file). Where the
// file system has no links it falls back to renames that never replace, companions first.
// It never overwrites anything.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace zelk::platform {

struct SetAsideResult {
    std::filesystem::path copy; // empty when it failed
    std::string error;          // why, when it failed: the file is then where it was
};

// Moves `file` to `base`, or `base-2`, `base-3`, ... (the first free name), and each existing
// `file + suffix` to `copy + suffix`.
SetAsideResult setAside(const std::filesystem::path& file, const std::string& base,
                        std::span<const std::string_view> companionSuffixes = {});

// Syncs a folder's entries (a file made, renamed or removed in it). False with errno set.
bool syncFolder(const std::filesystem::path& folder);

} // namespace zelk::platform
