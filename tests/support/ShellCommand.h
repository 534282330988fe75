#pragma once
// Runs a shell command line for a test (tools such as cmake --install or xvfb-run), with its
// standard output and error together.

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace zelk::testing {

// `s` in single quotes for the shell.
inline std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

struct ShellResult {
    int status = -1; // the exit code; -1 when it did not exit normally
    std::string output;
};

inline ShellResult runShell(const std::string& command) {
    ShellResult r;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        return r;
    }
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) {
        r.output += buffer.data();
    }
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace zelk::testing
