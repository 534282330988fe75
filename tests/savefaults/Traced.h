#pragma once
// The game's binary run headless under strace, which fails or kills it at a chosen system call
// on one file of its data folder: how faults of the disk are put where a save is written.

#include "support/RunProcess.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zelk::testing {

inline constexpr const char* StraceBinary = "/usr/bin/strace";

// A data folder and scripts in one temporary folder; the paths strace matches are absolute.
class TracedGame {
public:
    std::filesystem::path data() const { return scratch_.path() / "data"; }
    std::filesystem::path file(const std::string& name) const { return data() / name; }

    // The script run as a user would (no strace).
    ProcessResult run(const std::string& script) const { return runZelk(gameArgs(script)); }
    // Under strace: `inject` is strace's "SYSCALL:error=ENOSPC:when=N" or
    // "SYSCALL:signal=KILL:when=N", counted on `path` only.
    ProcessResult runInjected(const std::string& script, const std::filesystem::path& path,
                              const std::string& inject) const {
        return traced(script, path, inject.substr(0, inject.find(':')), inject).result;
    }
    // How many times the script makes `syscall` on `path`.
    int countCalls(const std::string& script, const std::filesystem::path& path,
                   const std::string& syscall) const {
        int calls = 0;
        for (const std::string& line : traced(script, path, syscall).lines) {
            calls += line.find(syscall + "(") != std::string::npos ? 1 : 0;
        }
        return calls;
    }

    struct Trace {
        ProcessResult result;
        std::vector<std::string> lines; // strace's, one call a line
    };
    // The calls of `syscalls` (strace's comma-separated list) on `path` (any, if empty), with an
    // injection.
    Trace traced(const std::string& script, const std::filesystem::path& path,
                 const std::string& syscalls, const std::string& inject = "") const {
        const std::filesystem::path file = scratch_.path() / "trace.txt";
        // -y: each file descriptor with the path it names, as `6</folder/saves.db-wal>`.
        std::vector<std::string> args = {"-f",          "-y", "-o",
                                         file.string(), "-e", "trace=" + syscalls};
        if (!path.empty()) {
            args.insert(args.end(), {"-P", path.string()});
        }
        if (!inject.empty()) {
            args.insert(args.end(), {"-e", "inject=" + inject});
        }
        // The leak checker of a sanitized build cannot run under a tracer.
        args.insert(args.end(), {"-E", "ASAN_OPTIONS=detect_leaks=0", ZELK_BINARY});
        const auto game = gameArgs(script);
        args.insert(args.end(), game.begin(), game.end());
        Trace trace{runProgram(StraceBinary, args), {}};
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            trace.lines.push_back(line);
        }
        return trace;
    }
    void clear() const {
        std::filesystem::remove_all(data());
        std::filesystem::create_directories(data());
    }

private:
    std::vector<std::string> gameArgs(const std::string& script) const {
        return {"--headless",
                "--seed",
                "1",
                "--data-dir",
                data().string(),
                "--script",
                scratch_.write("script-" + std::to_string(scripts_++) + ".txt", script).string()};
    }

    TempDir scratch_;
    mutable int scripts_ = 0;
};

} // namespace zelk::testing
