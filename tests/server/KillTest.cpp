// Nothing the server acknowledged is lost when it is killed during submissions, nor when the
// database then stops as in a power cut: a score is answered 201 only after its transaction
// committed, and PostgreSQL's defaults (fsync = on, synchronous_commit = on, full_page_writes =
// on) make a commit durable before it returns.

#include "server/RunVariants.h"
#include "server/ServerFixture.h"
#include "server/ServerProcess.h"

#include <csignal>
#include <fstream>

namespace zelk::testing {
namespace {

class ServerKill : public testing::ServerFixture {};

TEST_F(ServerKill, AcknowledgedScoresSurviveAKilledServerAndACrashedDatabase) {
    startServer(); // migrates; this test's submissions go to the process below
    testing::TempDir folder;
    const auto replay = testing::recordRun(testing::shortRun, 9).replay;
    const testing::ServerProcess process = testing::startServerProcess(folder, postgres.conninfo());
    ASSERT_GT(process.port, 0);

    // Eight clients submit as fast as they can; the server is killed while they do.
    std::mutex mutex;
    std::vector<std::int64_t> acknowledged;
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 8; ++i) {
        clients.emplace_back([&, i] {
            httplib::Client http("127.0.0.1", process.port);
            const auto keys = protocol::makeKeyPair();
            const auto sign = [&](const std::string& path, const std::string& body,
                                  std::int64_t player) {
                const auto s =
                    protocol::signRequest(keys.secretKey, "POST", path, body, clock.nowSeconds());
                httplib::Headers h = {{std::string(protocol::timestampHeader), s.timestamp},
                                      {std::string(protocol::nonceHeader), s.nonce},
                                      {std::string(protocol::signatureHeader), s.signature}};
                if (player) {
                    h.emplace(std::string(protocol::playerHeader), std::to_string(player));
                }
                return http.Post(path, h, body, "application/json");
            };
            const auto r =
                sign("/v1/players", registrationBody("Client " + std::to_string(i), keys), 0);
            if (!r || r->status != 200) {
                return;
            }
            const auto player = nlohmann::json::parse(r->body)["playerId"].get<std::int64_t>();
            for (int k = 0; k < 200; ++k) {
                // A run of its own each time (the same one again would be stored once).
                const auto sent = sign("/v1/scores",
                                       submissionBody(testing::variantAfterGameOver(
                                           replay, static_cast<std::uint32_t>(i * 200 + k))),
                                       player);
                if (!sent) {
                    return; // the server is gone
                }
                if (sent->status == 201) {
                    std::lock_guard lock(mutex);
                    acknowledged.push_back(
                        nlohmann::json::parse(sent->body)["scoreId"].get<std::int64_t>());
                    ++answered;
                }
            }
        });
    }
    // Kill once a few dozen have been acknowledged (bounded: the clients stop on their own).
    for (int attempt = 0; attempt < 2000 && answered.load() < 30; ++attempt) {
        usleep(5'000);
    }
    kill(process.pid, SIGKILL);
    waitpid(process.pid, nullptr, 0);
    for (std::thread& t : clients) {
        t.join();
    }
    ASSERT_GE(acknowledged.size(), 30u);

    // The database stops as in a power cut, then starts again and recovers from its log.
    postgres.crashAndRestart();
    server::Database reopened(postgres.conninfo(), 1);
    auto c = reopened.borrow();
    for (const std::int64_t id : acknowledged) {
        const auto rows = c->exec("SELECT count(*) FROM scores WHERE id = $1", {server::Param(id)});
        EXPECT_EQ(rows.integer(0, 0), 1) << "acknowledged score " << id << " was lost";
    }
    // The boards agree with the scores they were made from.
    const auto players = c->exec("SELECT count(DISTINCT player_id) FROM scores");
    const auto counted =
        c->exec("SELECT coalesce(sum(players), 0) FROM board_counts WHERE kind = 0");
    EXPECT_EQ(players.integer(0, 0), counted.integer(0, 0));
}

} // namespace
} // namespace zelk::testing
