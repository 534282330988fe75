#include "platform/ExecutableFolder.h"

#include <string>
#include <system_error>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace zelk::platform {

std::optional<std::filesystem::path> executableFolder() {
#ifdef __EMSCRIPTEN__
    // Under Node the program is the script Node runs, not Node; in a page there is none.
    const std::string script = emscripten_run_script_string(
        "typeof process === 'object' && process.argv && process.argv[1] "
        "? require('path').dirname(require('fs').realpathSync(process.argv[1])) : ''");
    if (script.empty()) {
        return std::nullopt;
    }
    return std::filesystem::path(script);
#endif
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || program.empty() || !program.has_parent_path()) {
        return std::nullopt;
    }
    return program.parent_path();
}

} // namespace zelk::platform
