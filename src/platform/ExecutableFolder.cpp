/*
 * Finds the running program's folder through Linux's /proc/self/exe link, or gives nullopt when
 * the link cannot be read.
 */
#include "platform/ExecutableFolder.h"

#include <system_error>

namespace zelk::platform {

std::optional<std::filesystem::path> executableFolder() {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || program.empty() || !program.has_parent_path()) {
        return std::nullopt;
    }
    return program.parent_path();
}

} // namespace zelk::platform
