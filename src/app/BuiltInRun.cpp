#include "app/BuiltInRun.h"

#include "app/CommandLine.h"

#include <charconv>

namespace zelk {

std::string builtInRunScript(const AppOptions& options) {
    char seconds[32];
    const auto end = std::to_chars(seconds, seconds + sizeof seconds,
                                   options.seconds.value_or(defaultRunSeconds));
    std::string script = "seconds " + std::string(seconds, end.ptr) + "\n";
    script += "dump time\n";
    return script;
}

} // namespace zelk
