#pragma once
// A real PostgreSQL for one test: initdb in a fresh temp folder, started with pg_ctl on a
// socket in that folder (no TCP port, so tests running at once never collide), stopped and
// removed at the end. PostgreSQL refuses to run as root, so under root it runs as the
// unprivileged user 65534 through setpriv. If it cannot start, the constructor throws with
// the reason and the server's log.

#include "support/TempDir.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zelk::testing {

// Runs `argv` (as user 65534 when this process is root), its output appended to `log`.
// Returns its exit code, or -1 when it could not be started.
inline int runAsDatabaseUser(std::vector<std::string> argv, const std::filesystem::path& log) {
    if (geteuid() == 0) {
        argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    std::vector<char*> cargs;
    for (std::string& a : argv) {
        cargs.push_back(a.data());
    }
    cargs.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, cargs[0], &files, nullptr, cargs.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PostgresInstance {
public:
    PostgresInstance() {
        prepareFolder();
        const std::filesystem::path bin = ZELK_PG_BINDIR;
        if (runAsDatabaseUser({(bin / "initdb").string(), "-D", (folder_ / "data").string(), "-U",
                               "zelk", "--auth=trust", "--no-sync", "-E", "UTF8", "--no-locale"},
                              log_) != 0) {
            throw std::runtime_error("initdb failed (is PostgreSQL installed, and setpriv?):\n" +
                                     readFile(log_));
        }
        start();
    }

    // A streaming replica of `primary`: a base backup of it, started as a standby that follows
    // its write-ahead log (hot standby: it answers reads).
    struct ReplicaOf {
        const PostgresInstance& primary;
    };
    explicit PostgresInstance(ReplicaOf of) {
        prepareFolder();
        const std::filesystem::path bin = ZELK_PG_BINDIR;
        if (runAsDatabaseUser({(bin / "pg_basebackup").string(), "-h", of.primary.folder_.string(),
                               "-U", "zelk", "-D", (folder_ / "data").string(), "-R", "-X",
                               "stream", "--no-sync"},
                              log_) != 0) {
            throw std::runtime_error("pg_basebackup failed:\n" + readFile(log_));
        }
        start();
    }
    PostgresInstance(const PostgresInstance&) = delete;
    PostgresInstance& operator=(const PostgresInstance&) = delete;
    ~PostgresInstance() { stop(); }

    std::string conninfo() const {
        return "host=" + folder_.string() + " user=zelk dbname=postgres";
    }

    // Stops the database without a clean shutdown (as a power cut leaves it) and starts it
    // again: it recovers from its write-ahead log.
    void crashAndRestart() {
        const std::filesystem::path bin = ZELK_PG_BINDIR;
        const std::string data = (folder_ / "data").string();
        runAsDatabaseUser({(bin / "pg_ctl").string(), "-D", data, "-w", "-m", "immediate", "stop"},
                          log_);
        start();
    }

    // Freezes the database as a hung host would (SIGSTOP to the postmaster and every backend it
    // forked), or thaws it (SIGCONT).
    void freeze(bool frozen) {
        const pid_t postmaster = std::atoi(readFile(folder_ / "data" / "postmaster.pid").c_str());
        std::vector<pid_t> all{postmaster};
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const pid_t pid = std::atoi(entry.path().filename().c_str());
            if (pid <= 0) {
                continue;
            }
            // /proc/PID/stat: "pid (name) state ppid ..."; the name may hold spaces.
            const std::string stat = readFile(entry.path() / "stat");
            const std::size_t close = stat.rfind(')');
            if (close != std::string::npos && close + 4 < stat.size() &&
                std::atoi(stat.c_str() + close + 4) == postmaster) {
                all.push_back(pid);
            }
        }
        for (pid_t pid : all) {
            kill(pid, frozen ? SIGSTOP : SIGCONT);
        }
    }

    void stop() {
        if (running_) {
            runAsDatabaseUser({(std::filesystem::path(ZELK_PG_BINDIR) / "pg_ctl").string(), "-D",
                               (folder_ / "data").string(), "-w", "-m", "fast", "stop"},
                              log_);
            running_ = false;
        }
    }

private:
    void prepareFolder() {
        folder_ = scratch_.path() / "pg";
        std::filesystem::create_directory(folder_);
        log_ = scratch_.path() / "setup.log";
        if (geteuid() == 0) {
            // The database user must reach and own its folder.
            chmod(scratch_.path().c_str(), 0711);
            if (chown(folder_.c_str(), 65534, 65534) != 0) {
                throw std::runtime_error("cannot hand the database folder to user 65534");
            }
            const int fd = open(log_.c_str(), O_WRONLY | O_CREAT, 0666);
            close(fd);
            chmod(log_.c_str(), 0666);
        }
    }
    void start() {
        const std::filesystem::path bin = ZELK_PG_BINDIR;
        if (runAsDatabaseUser({(bin / "pg_ctl").string(), "-D", (folder_ / "data").string(), "-w",
                               "-t", "60", "-l", (folder_ / "server.log").string(), "-o",
                               "-k " + folder_.string() + " -c listen_addresses=''", "start"},
                              log_) != 0) {
            throw std::runtime_error("PostgreSQL did not start:\n" + readFile(log_) +
                                     readFile(folder_ / "server.log"));
        }
        running_ = true;
    }

    TempDir scratch_;
    std::filesystem::path folder_;
    std::filesystem::path log_;
    bool running_ = false;
};

} // namespace zelk::testing
