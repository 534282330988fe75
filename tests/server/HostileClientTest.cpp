// Clients that try to stop the service: slow and idle connections, a burst of connections, more
// connections than the server takes. None of them may keep others from being answered.

#include "server/RawConnection.h"
#include "server/ServerFixture.h"

#include <algorithm>
#include <dirent.h>
#include <sys/resource.h>
#include <thread>

namespace zelk::testing {
namespace {

using testing::RawConnection;

class HostileClients : public testing::ServerFixture {
protected:
    // A health check on a new connection that must be answered within two seconds.
    int promptHealth() {
        httplib::Client quick("127.0.0.1", port);
        quick.set_connection_timeout(2, 0);
        quick.set_read_timeout(2, 0);
        const auto result = quick.Get("/v1/health");
        return result ? result->status : -1;
    }
};

TEST_F(HostileClients, SlowAndIdleConnectionsBlockNobodyAndAreClosedAtTheDeadline) {
    auto settings = defaultSettings();
    settings.limits.headerSeconds = 1;
    startServer(settings);

    // Many more than the server has threads: idle ones, and ones stuck in their headers. The
    // server runs in this process, so each costs two descriptors here.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    getrlimit(RLIMIT_NOFILE, &files);
    const int idleCount = static_cast<int>(std::min<rlim_t>(1000, (files.rlim_cur - 300) / 2));
    std::vector<RawConnection> idle;
    for (int i = 0; i < idleCount; ++i) {
        idle.emplace_back(port);
        ASSERT_TRUE(idle.back().connected());
    }
    std::vector<RawConnection> slow;
    for (int i = 0; i < 40; ++i) {
        slow.emplace_back(port);
        ASSERT_TRUE(slow.back().send("GET /v1/hea"));
    }
    EXPECT_EQ(promptHealth(), 200);

    // A client that drips a byte of its headers every 200 ms never completes them in a second.
    RawConnection drip(port);
    const std::string request =
        "GET /v1/health HTTP/1.1\r\nHost: x\r\nX-Padding: aaaaaaaaaa\r\n\r\n";
    bool cut = false;
    for (std::size_t i = 0; i < request.size() && !cut; ++i) {
        cut = !drip.send(request.substr(i, 1));
        if (!cut) {
            bool closed = false;
            drip.readAll(200, &closed);
            cut = closed;
        }
    }
    EXPECT_TRUE(cut) << "the server waited for a request's headers past its deadline";

    // The server has closed the others too, by the same deadline.
    bool closed = false;
    EXPECT_EQ(slow.front().readAll(3000, &closed), "");
    EXPECT_TRUE(closed) << "a connection stuck in its headers was kept open";
    idle.back().readAll(3000, &closed);
    EXPECT_TRUE(closed) << "an idle connection was kept open";
    EXPECT_EQ(promptHealth(), 200);
}

TEST_F(HostileClients, ABurstOfConnectionsIsAnsweredAndTheListenQueueIsWide) {
    startServer();
    const auto listening =
        testing::runProgram("/usr/bin/ss", {"-ltnH", "sport = :" + std::to_string(port)});
    ASSERT_EQ(listening.exitCode, 0) << listening.err;
    // ss shows a listening socket's backlog as its Send-Q, the third column.
    std::istringstream columns(listening.out);
    std::string state, received;
    int backlog = 0;
    columns >> state >> received >> backlog;
    EXPECT_GE(backlog, 1024) << listening.out;

    std::vector<RawConnection> burst;
    for (int i = 0; i < 300; ++i) {
        burst.emplace_back(port);
    }
    for (RawConnection& c : burst) {
        ASSERT_TRUE(c.send("GET /v1/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    }
    int answered = 0;
    for (RawConnection& c : burst) {
        answered += c.statusLine(5000) == "HTTP/1.1 200 OK" ? 1 : 0;
    }
    EXPECT_EQ(answered, 300);
}

// The server's end of the connection whose peer is our local port `peerPort`.
int serverSocketOf(int serverPort, int peerPort) {
    DIR* fds = opendir("/proc/self/fd");
    int found = -1;
    while (dirent* entry = readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        sockaddr_in local{}, peer{};
        socklen_t a = sizeof local, b = sizeof peer;
        if (fd > 2 && getsockname(fd, reinterpret_cast<sockaddr*>(&local), &a) == 0 &&
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &b) == 0 &&
            local.sin_family == AF_INET && ntohs(local.sin_port) == serverPort &&
            ntohs(peer.sin_port) == peerPort) {
            found = fd;
        }
    }
    closedir(fds);
    return found;
}

TEST_F(HostileClients, KeptAliveAnswersGoOutAtOnceAndExtraConnectionsAreRefusedAtOnce) {
    auto settings = defaultSettings();
    settings.maxConnections = 20;
    startServer(settings);

    // A kept-alive answer is not held back for the client's acknowledgement.
    RawConnection kept(port);
    ASSERT_TRUE(kept.send("GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_EQ(kept.statusLine(2000), "HTTP/1.1 200 OK");
    const int serverEnd = serverSocketOf(port, kept.localPort());
    ASSERT_GE(serverEnd, 0);
    int noDelay = 0;
    socklen_t size = sizeof noDelay;
    ASSERT_EQ(getsockopt(serverEnd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
    EXPECT_NE(noDelay, 0) << "answers wait for Nagle's algorithm";

    // Up to the cap connections are taken; the next one is answered 503 at once, not queued.
    std::vector<RawConnection> open;
    for (int i = 0; i < 19; ++i) {
        open.emplace_back(port);
    }
    ASSERT_TRUE(kept.send("GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n")); // all 20 are served
    RawConnection extra(port);
    EXPECT_EQ(extra.statusLine(2000), "HTTP/1.1 503 Service Unavailable");
    open.clear();
    EXPECT_NE(kept.readUntil("200 OK", 2000).find("200 OK"), std::string::npos);
}

} // namespace
} // namespace zelk::testing
