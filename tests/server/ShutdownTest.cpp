// SIGTERM stops the server the way a deploy needs: no new connections, the request in flight
// answered, exit 0; and every request leaves one access-log line without its body or keys.

#include "server/RawConnection.h"
#include "server/ServerFixture.h"
#include "server/ServerProcess.h"

#include <csignal>

namespace zelk::testing {
namespace {

class Shutdown : public testing::ServerFixture {};

TEST_F(Shutdown, SigtermFinishesTheRequestInFlightThenExitsZero) {
    startServer(); // migrates; the requests go to the process below
    testing::TempDir folder;
    const testing::ServerProcess process = testing::startServerProcess(folder, postgres.conninfo());
    ASSERT_GT(process.port, 0);

    // A request whose body is still on its way when the signal comes.
    const std::string body = R"({"achievement": "secret-body-text"})";
    testing::RawConnection inFlight(process.port);
    ASSERT_TRUE(inFlight.send("POST /v1/achievements HTTP/1.1\r\nHost: x\r\nContent-Type: "
                              "application/json\r\nX-Zelk-Signature: c2VjcmV0\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, 10)));
    {
        testing::RawConnection served(process.port); // the server is up and answering
        ASSERT_TRUE(served.send("GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n"));
        ASSERT_EQ(served.statusLine(5000), "HTTP/1.1 200 OK");
    }
    kill(process.pid, SIGTERM);
    const auto out = folder / "server.out";
    for (int i = 0; i < 500 && testing::readFile(out).find("stopping") == std::string::npos; ++i) {
        usleep(10'000); // bounded wait for the signal to be taken
    }
    ASSERT_NE(testing::readFile(out).find("stopping"), std::string::npos);
    // The listening socket closes moments after the signal is taken.
    bool refused = false;
    for (int i = 0; i < 200 && !refused; ++i) {
        refused = !testing::RawConnection(process.port).connected();
        if (!refused) {
            usleep(10'000);
        }
    }
    EXPECT_TRUE(refused) << "new connections were still accepted while stopping";

    ASSERT_TRUE(inFlight.send(body.substr(10)));
    const std::string answer = inFlight.readAll(5000);
    EXPECT_EQ(answer.substr(0, answer.find("\r\n")), "HTTP/1.1 401 Unauthorized") << answer;

    int status = 0;
    ASSERT_EQ(waitpid(process.pid, &status, 0), process.pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // time, method, path, status, milliseconds, player; never the body or a signature
    const std::string log = testing::readFile(out);
    EXPECT_NE(log.find(" GET /v1/health 200 "), std::string::npos) << log;
    EXPECT_NE(log.find(" POST /v1/achievements 401 "), std::string::npos) << log;
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;
    EXPECT_EQ(log.find("c2VjcmV0"), std::string::npos) << log;
    EXPECT_EQ(log.find("dbname"), std::string::npos) << log;
}

} // namespace
} // namespace zelk::testing
