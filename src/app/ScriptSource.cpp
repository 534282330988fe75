/*
 * Points one stream at either standard input or an opened script file.
 */
#include "app/ScriptSource.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace zelk {

ScriptSource::ScriptSource(const std::string& path, std::istream& standardInput)
    : stream_(&standardInput), name_(path == "-" ? "stdin" : path) {
    if (path == "-") {
        return;
    }
    // With an error code the test does not throw; a missing path counts as no folder and is
    // reported by the open below.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        throw ScriptOpenError(path + ": cannot read script: it is a folder");
    }
    file_.open(path, std::ios::binary);
    if (!file_) {
        throw ScriptOpenError(path + ": cannot read script: " + std::strerror(errno));
    }
    stream_ = &file_;
}

} // namespace zelk
