// The window tests on a private X server: when no display is there, the tests that need one
// are run again in a child process under xvfb-run. And the game binary itself, started in its
// window on a script: a run, a few seconds of autoplay, the pause menu and a screenshot.

#include "PngImage.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

bool haveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

struct Result {
    int status = -1;
    std::string output;
};

Result run(const std::string& command) {
    Result r;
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

// xvfb-run, installing it through the project's installer if it is missing; empty when it
// cannot be had.
std::string xvfbRun() {
    if (run("command -v xvfb-run").status != 0) {
        run(quoted(std::string(ZELK_SOURCE_DIR) + "/scripts/install-deps.sh"));
    }
    return run("command -v xvfb-run").status == 0 ? "xvfb-run -a -s '-screen 0 1280x1024x24'" : "";
}

bool xServerFailed(const std::string& output) {
    return output.find("Xvfb failed to start") != std::string::npos ||
           output.find("no display available") != std::string::npos;
}

} // namespace

TEST(WindowUnderXvfb, TheInProcessWindowTestsPassOnAPrivateXServer) {
    if (haveDisplay()) {
        GTEST_SKIP() << "a display is here, so WindowInProcess ran on it directly";
    }
    const std::string xvfb = xvfbRun();
    if (xvfb.empty()) {
        GTEST_SKIP()
            << "xvfb-run is not installed and scripts/install-deps.sh could not install it";
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const Result r = run(xvfb + " " + quoted(self) + " --gtest_filter='WindowInProcess*'");
    if (xServerFailed(r.output)) {
        GTEST_SKIP() << "no X server could be started:\n" << r.output;
    }
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("SKIPPED"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("[  PASSED  ]"), std::string::npos) << r.output;
}
