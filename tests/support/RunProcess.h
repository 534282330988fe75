#pragma once
// Runs the built zelk-drift binary as a separate process, as a user would, and collects its
// exit code and output. Standard input, output and error go through files in a temp
// folder, so no pipe can fill up and stall either side.

#include "support/JsonLines.h"
#include "support/TempDir.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zelk::testing {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    // Standard output, one entry per line.
    std::vector<std::string> outLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    // Standard output, one JSON value per line.
    std::vector<nlohmann::json> jsonLines() const { return zelk::testing::jsonLines(out); }
};

// Runs the program `binary` with `args`, feeding `input` on standard input.
inline ProcessResult runProgram(const std::string& binary, const std::vector<std::string>& args,
                                const std::string& input = "") {
    TempDir io;
    const std::string in = io.write("stdin", input).string();
    const std::string out = (io.path() / "stdout").string();
    const std::string err = (io.path() / "stderr").string();

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<std::string> argv = {binary};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    for (std::string& a : argv) {
        cargs.push_back(a.data());
    }
    cargs.push_back(nullptr);

    ProcessResult result;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, binary.c_str(), &files, nullptr, cargs.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << binary;
        return result;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(out);
    result.err = readFile(err);
    return result;
}

// Runs the game's binary with `args`, feeding `input` on standard input.
inline ProcessResult runZelk(const std::vector<std::string>& args, const std::string& input = "") {
    return runProgram(ZELK_BINARY, args, input);
}

// Runs `script` headless with `seed`, its script file and data folder ("data") in `folder`;
// `extraArgs` go after the others (a later --data-dir takes the place of the folder's).
inline ProcessResult runScriptIn(const TempDir& folder, const std::string& script,
                                 std::uint64_t seed,
                                 const std::vector<std::string>& extraArgs = {}) {
    std::vector<std::string> args = {"--headless",
                                     "--seed",
                                     std::to_string(seed),
                                     "--data-dir",
                                     (folder.path() / "data").string(),
                                     "--script",
                                     folder.write("script.txt", script).string()};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    return runZelk(args);
}

} // namespace zelk::testing
