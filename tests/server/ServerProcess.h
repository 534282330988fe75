#pragma once
// The server's own binary, started for a test on a free port with limits loose enough for load;
// its output (the access log among it) goes to a file in `folder`.

#include "support/TempDir.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zelk::testing {

struct ServerProcess {
    pid_t pid = 0;
    int port = 0;
};

// Starts the server binary on a free port and reads the port from its first lines, polling a
// bounded number of times while it starts.
inline ServerProcess startServerProcess(const TempDir& folder, const std::string& conninfo,
                                        const std::string& moreLimits = "") {
    const auto config = folder.write("server.toml", "[server]\nlisten = \"127.0.0.1:0\"\n"
                                                    "workers = 2\n[limits]\n"
                                                    "clock_skew_seconds = 1099511627776\n"
                                                    "writes_per_minute_per_player = 100000\n"
                                                    "writes_per_minute_per_address = 100000\n" +
                                                        moreLimits);
    const auto out = folder / "server.out";
    std::vector<std::string> argv = {ZELK_SERVER_BINARY, "--config", config.string(), "--database",
                                     conninfo};
    std::vector<char*> cargs;
    for (std::string& a : argv) {
        cargs.push_back(a.data());
    }
    cargs.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    ServerProcess process;
    posix_spawn(&process.pid, cargs[0], &files, nullptr, cargs.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    const std::string marker = "listening on http://127.0.0.1:";
    for (int attempt = 0; attempt < 600 && process.port == 0; ++attempt) {
        const std::string text = readFile(out);
        if (const auto at = text.find(marker); at != std::string::npos) {
            process.port = std::atoi(text.c_str() + at + marker.size());
        } else {
            int status = 0;
            if (waitpid(process.pid, &status, WNOHANG) == process.pid) {
                ADD_FAILURE() << "the server exited: " << text;
                return process;
            }
            usleep(50'000); // startup only: bounded polling for the port
        }
    }
    return process;
}

} // namespace zelk::testing
