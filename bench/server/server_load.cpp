// Load run of the leaderboard server on 127.0.0.1, bounded in count: its own PostgreSQL, the
// server in this process, C clients each registering, submitting S replays and reading the
// boards between them. Prints one JSON line: verified submissions per second (and per verifier
// core), the 50th and 99th percentile latencies of writes and reads, the CPU cost of verifying
// the longest replay, and (with --rows N) board read and replay download latencies on a board of
// N generated players, each stored with the longest replay's bytes (a top run's size).
//
//   server_load [--clients 20] [--submissions 10] [--workers 2] [--rows 0] [--long-seconds 300]

#include "protocol/SignedRequest.h"
#include "server/LatePlayer.h"
#include "server/PostgresInstance.h"
#include "server/RunVariants.h"
#include "server/api/LeaderboardServer.h"
#include "server/db/Database.h"
#include "server/db/Migrations.h"
#include "server/store/ScoreStore.h"
#include "server/verify/RunCheck.h"
#include "server/verify/VerifierPool.h"
#include "sim/SettingsLoader.h"
#include "sim/VerifyReplay.h"
#include "support/RunProcess.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <httplib.h>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

namespace {

using namespace zelk;
using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes its own copy, so sorting leaves the caller's samples in order. The rank is rounded to the
// nearest: 200 samples at 0.99 give 0.99 * 199 + 0.5 = 197.51, index 197. An empty list, as when
// no client could register, gives 0 instead of an invalid index.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// Counts the calling thread's CPU time only, so the server's threads don't inflate it. The
// measured work has to run on the caller's own thread to show up.
double threadCpuMillis() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Plays a script in a scratch folder and returns the bytes of the replay it saved. The save
// command is appended directly, so `script` must end with a newline. A non-zero exit becomes an
// exception carrying the script's error output.
std::vector<unsigned char> record(const std::string& script, std::uint64_t seed) {
    zelk::testing::TempDir scratch;
    const auto file = scratch / "run.replay";
    const auto ran =
        zelk::testing::runScriptIn(scratch, script + "replay save " + file.string() + "\n", seed);
    if (ran.exitCode != 0) {
        throw std::runtime_error("recording a run failed: " + ran.err);
    }
    return zelk::testing::readBytes(file);
}

// The server and the signing clients share this one stopped clock, so a request's timestamp equals
// the server's time however long the request waited in a queue.
class FixedClock : public server::Clock {
public:
    std::int64_t nowSeconds() const override { return 1'800'000'000; }
};

struct Options {
    int clients = 20;
    int submissions = 10;
    unsigned workers = 2;
    int rows = 0;
    int reads = 2000; // of each kind on the generated board
    int longSeconds = 300;
};

// Reads the arguments as name and value pairs; a repeated option keeps its last value. The value
// is converted before the name is looked at, so a value that isn't a number throws even for an
// unknown name. Nothing in main catches these exceptions, so a bad option ends the program.
Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const int value = std::stoi(argv[i + 1]);
        if (name == "--clients") {
            o.clients = value;
        } else if (name == "--submissions") {
            o.submissions = value;
        } else if (name == "--workers") {
            o.workers = static_cast<unsigned>(value);
        } else if (name == "--rows") {
            o.rows = value;
        } else if (name == "--reads") {
            o.reads = value;
        } else if (name == "--long-seconds") {
            o.longSeconds = value;
        } else {
            throw std::invalid_argument("unknown option " + name);
        }
    }
    return o;
}

// N generated players with scores on the all-time board, inserted by the database itself.
void generateBoard(server::Database& database, int rows, const std::vector<std::uint8_t>& replay) {
    auto c = database.borrow();
    // Each key is the player's number as 64 hex digits, 32 bytes once decoded, so no two are
    // equal: number 255 ends in 00ff. The 'gen' prefix is how the statements below find these
    // players again; the load clients' names begin with "Load ".
    c->exec("INSERT INTO players (display_name, public_key) SELECT 'gen' || g, "
            "decode(lpad(to_hex(g), 64, '0'), 'hex') FROM generate_series(1, $1) g",
            {server::Param(rows)});
    // One score for each generated player. random() stays below 1, so the logarithm never sees 0;
    // a draw of 0.5 in the lower branch gives floor(0.693 * 45) = 31. The draw that picks the
    // branch is separate from the one that sets the score.
    c->exec("INSERT INTO scores (player_id, seed, simulation_version, score, level, coins, "
            "game_millis, replay) SELECT id, 1, 1, "
            // Most players die early: nine in ten score about 45 on average (some 22,000 share
            // each of the lowest scores at a million players), the rest about 2,000.
            "CASE WHEN random() < 0.9 THEN floor(-ln(1 - random()) * 45) "
            "ELSE floor(-ln(1 - random()) * 2000) END::int, 0, 0, "
            "60000, $1 FROM players WHERE display_name LIKE 'gen%'",
            {server::Param::bytes(std::string(replay.begin(), replay.end()))});
    // Needs the scores inserted above. A generated player has exactly one, so it is the best
    // without any comparison.
    c->exec("INSERT INTO best_scores (kind, seed, player_id, score, level, game_millis, score_id) "
            "SELECT 0, 0, s.player_id, s.score, s.level, s.game_millis, s.id FROM scores s "
            "JOIN players p ON p.id = s.player_id WHERE p.display_name LIKE 'gen%'");
    c->exec("INSERT INTO board_counts (kind, seed, score, players) SELECT 0, 0, score, count(*) "
            "FROM best_scores WHERE kind = 0 GROUP BY score ON CONFLICT (kind, seed, score) DO "
            "UPDATE SET players = board_counts.players + EXCLUDED.players");
    // The block is an integer division of the score's id: ids 2048 to 3071 fall in block 2. The
    // wide blocks of the next statement are 1024 of these blocks each.
    c->exec("INSERT INTO tie_counts (kind, seed, score, block, players) SELECT 0, 0, score, "
            "score_id / 1024, count(*) FROM best_scores WHERE kind = 0 GROUP BY score, "
            "score_id / 1024 ON CONFLICT (kind, seed, score, block) DO UPDATE SET players = "
            "tie_counts.players + EXCLUDED.players");
    c->exec("INSERT INTO wide_tie_counts (kind, seed, score, block, players) SELECT 0, 0, score, "
            "score_id / 1048576, count(*) FROM best_scores WHERE kind = 0 GROUP BY score, "
            "score_id / 1048576 ON CONFLICT (kind, seed, score, block) DO UPDATE SET players = "
            "wide_tie_counts.players + EXCLUDED.players");
    // Blocks here are ranges of 64 scores, not of ids: scores 128 to 191 share block 2.
    c->exec("INSERT INTO score_block_counts (kind, seed, block, players) SELECT 0, 0, score / 64, "
            "count(*) FROM best_scores WHERE kind = 0 GROUP BY score / 64 ON CONFLICT (kind, seed, "
            "block) DO UPDATE SET players = score_block_counts.players + EXCLUDED.players");
    // Refreshes the planner's statistics after the bulk inserts, so the reads timed next are
    // planned for the table sizes they really meet.
    c->exec("ANALYZE");
}

} // namespace

// Runs in phases that must not overlap: record the replays, time the long one, run the clients,
// then fill and read the big board. The locals are declared in order of dependence, so the server
// is destroyed before the store, pool and database it uses, and PostgreSQL last. The exit code is
// 0 only if no request failed.
int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    zelk::testing::PostgresInstance postgres;
    server::ServerSettings settings;
    // Port 0 lets the system choose a free port, which bind() reports below, so the run can't
    // clash with another server.
    settings.port = 0;
    settings.workers = options.workers;
    // Handler threads (each with a database connection) up to PostgreSQL's 100 connections;
    // more clients wait in the handlers' queue.
    settings.httpThreads = static_cast<unsigned>(std::min(options.clients + 4, 80));
    settings.database = postgres.conninfo();
    // Every client comes from the same address and submits without pausing, so ordinary limits
    // would measure the refusals, not the server.
    settings.limits.writesPerMinutePerPlayer = 1'000'000;
    settings.limits.writesPerMinutePerAddress = 1'000'000;
    settings.limits.replayReadsPerMinutePerAddress = 1'000'000;
    // A client waits for its answer before it submits again, so at most `clients` submissions are
    // pending at once, and even a single worker's queue can hold them all.
    settings.limits.verifyQueuePerWorker = options.clients;
    // Two connections more than the handler threads, for this thread's own queries. With 20
    // clients that is 24 handlers and 26 connections; the cap of 80 handlers gives 82, which stays
    // below PostgreSQL's 100 with the generator's one added.
    server::Database database(settings.database, settings.httpThreads + 2);
    {
        // The tables must exist before the store and server query them. The inner scope lets go of
        // the borrowed connection as soon as they do.
        auto c = database.borrow();
        server::migrate(*c);
    }
    server::ScoreStore store(database);
    const Settings game = SettingsLoader::load(ZELK_SOURCE_DIR "/config/zelk-drift.toml");
    server::VerifierPool verifiers(game, options.workers, static_cast<unsigned>(options.clients));
    FixedClock clock;
    server::LeaderboardServer server(settings, game, store, verifiers, clock);
    // Binding happens here, not on the serving thread, so the port is known before any client is
    // created.
    const int port = server.bind();
    // Has to be joined before main returns: destroying a std::thread that is still joinable ends
    // the program.
    std::thread serving([&] { server.serve(); });

    // The shared opening of every recorded script: it closes the tutorial and starts a run. Each
    // caller adds how long to play.
    const std::string start = "frames 60\nclick CloseTut\nframes 5\nclick BeginGame\n";
    // A run of its own for each client (another player's run is refused as a copy); its
    // submissions are that run with presses added after its game over, each stored anew.
    std::vector<std::vector<unsigned char>> replays;
    // Seeds run from 100 upwards, one per client. Recording is done before the load's clock
    // starts, so it doesn't count against the throughput.
    for (int i = 0; i < options.clients; ++i) {
        // Played as a person would (the built-in player's own runs are refused).
        replays.push_back(
            zelk::testing::playedLate(
                record(start + "seconds 30\n", static_cast<std::uint64_t>(100 + i)), 25)
                .replay);
    }
    // The verification cost of a long run: the built-in player for longSeconds of play.
    const auto longRun =
        record(start + "autoplay on\nseconds " + std::to_string(options.longSeconds) + "\n", 4);
    // Measured before the clients start, while this thread has no other work. The same recording
    // later becomes the stored replay of every generated score.
    const double cpuBefore = threadCpuMillis();
    const Verification longOutcome = verifyReplay(longRun, game);
    const double longCpu = threadCpuMillis() - cpuBefore;
    // The server's own check of it: the re-simulation with the built-in player's comparison.
    const double checkBefore = threadCpuMillis();
    // Repeats the simulation timed above, so the difference between the two times is roughly what
    // the comparison adds.
    const server::CheckedRun longCheck = server::checkRun(longRun, game);
    const double checkCpu = threadCpuMillis() - checkBefore;

    // One slot per client, all made before the threads start. Each thread writes only to its own
    // slot, so no lock is needed, and the slots are merged after the joins.
    std::vector<std::vector<double>> writes(static_cast<std::size_t>(options.clients));
    std::vector<std::vector<double>> reads(static_cast<std::size_t>(options.clients));
    std::vector<int> failures(static_cast<std::size_t>(options.clients), 0);
    const auto began = Clock::now();
    std::vector<std::thread> clients;
    for (int i = 0; i < options.clients; ++i) {
        // `i` is captured by value because the loop changes it while the threads run. The rest is
        // captured by reference, which holds because main joins every client before those locals
        // go away.
        clients.emplace_back([&, i] {
            const auto index = static_cast<std::size_t>(i);
            httplib::Client http("127.0.0.1", port);
            // A submission may sit behind many others in the verifiers' queue, so its answer is
            // given up to two minutes.
            http.set_read_timeout(120, 0);
            const auto keys = protocol::makeKeyPair();
            // Signs exactly the path and body it sends; changing either after signing would break
            // the signature. The result is empty when the connection itself failed, so callers
            // test it before reading the status.
            const auto post = [&](const std::string& path, const std::string& body,
                                  std::int64_t player) {
                const auto s =
                    protocol::signRequest(keys.secretKey, "POST", path, body, clock.nowSeconds());
                httplib::Headers headers = {{std::string(protocol::timestampHeader), s.timestamp},
                                            {std::string(protocol::nonceHeader), s.nonce},
                                            {std::string(protocol::signatureHeader), s.signature}};
                // 0 stands for a client that has no player id yet, which is the case only for the
                // registration.
                if (player != 0) {
                    headers.emplace(std::string(protocol::playerHeader), std::to_string(player));
                }
                return http.Post(path, headers, body, "application/json");
            };
            const auto registered =
                post("/v1/players",
                     nlohmann::json{{"displayName", "Load " + std::to_string(i)},
                                    {"publicKey", protocol::toBase64(keys.publicKey)}}
                         .dump(),
                     0);
            // Without a player id nothing else can be sent, so the client stops here. That counts
            // as one failure, and its submissions are missing from the totals.
            if (!registered || registered->status != 200) {
                ++failures[index];
                return;
            }
            const auto player =
                nlohmann::json::parse(registered->body)["playerId"].get<std::int64_t>();
            for (int k = 0; k < options.submissions; ++k) {
                // A different `k` for each submission makes a different variant. It is built
                // before the timer starts, but the encoding and signing below are part of the
                // write's latency.
                const auto replay = zelk::testing::variantAfterGameOver(
                    replays[index], static_cast<std::uint32_t>(k));
                const auto t0 = Clock::now();
                const auto sent =
                    post("/v1/scores",
                         nlohmann::json{{"replay", protocol::toBase64(replay)}}.dump(), player);
                writes[index].push_back(millisSince(t0));
                // The latency is already stored at this point, so failed submissions are in the
                // percentiles too.
                if (!sent || sent->status != 201) {
                    ++failures[index];
                }
                const auto t1 = Clock::now();
                const auto top = http.Get("/v1/leaderboards/alltime?top=10");
                reads[index].push_back(millisSince(t1));
                const auto t2 = Clock::now();
                const auto mine =
                    http.Get("/v1/leaderboards/alltime/players/" + std::to_string(player));
                reads[index].push_back(millisSince(t2));
                // The two reads are timed separately but count as one failure at most. Each
                // submission therefore adds one write sample and two read samples: 200 and 400
                // with the default options.
                if (!top || top->status != 200 || !mine || mine->status != 200) {
                    ++failures[index];
                }
            }
        });
    }
    for (std::thread& t : clients) {
        t.join();
    }
    const double seconds = millisSince(began) / 1000.0;
    std::vector<double> allWrites, allReads;
    int failed = 0;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        allWrites.insert(allWrites.end(), writes[i].begin(), writes[i].end());
        allReads.insert(allReads.end(), reads[i].begin(), reads[i].end());
        failed += failures[i];
    }
    // Divides every submission sent by the wall time of the whole load, registrations and board
    // reads included. It is a rate of verified runs only when `failures` is 0.
    const double perSecond = static_cast<double>(allWrites.size()) / seconds;

    // Frame lengths are in microseconds. The sum covers the clients' base recordings, and the
    // report divides it by their number to give the average length of play.
    double recordedSeconds = 0;
    for (const auto& replay : replays) {
        for (std::uint32_t micros : zelk::replay::decodeReplay(replay).frameMicros) {
            recordedSeconds += micros / 1e6;
        }
    }
    nlohmann::json report{
        {"submittedReplaySeconds", recordedSeconds / static_cast<double>(replays.size())},
        {"clients", options.clients},
        {"submissions", allWrites.size()},
        {"failures", failed},
        {"workers", options.workers},
        {"seconds", seconds},
        {"verifiedPerSecond", perSecond},
        {"verifiedPerSecondPerWorker", perSecond / options.workers},
        {"writeMillis",
         {{"p50", percentile(allWrites, 0.5)}, {"p99", percentile(allWrites, 0.99)}}},
        {"readMillis", {{"p50", percentile(allReads, 0.5)}, {"p99", percentile(allReads, 0.99)}}},
        {"longReplay",
         {{"gameSeconds", static_cast<double>(longOutcome.found.gameMillis) / 1000.0},
          {"bytes", longRun.size()},
          {"verifyCpuMillis", longCpu},
          {"checkCpuMillis", checkCpu},
          {"builtInPlayerLike", longCheck.builtInPlayerLike},
          {"presses", longCheck.presses}}},
    };

    // Runs after the load, so the figures above come from a board holding only the clients'
    // scores.
    if (options.rows > 0) {
        {
            // Statements of minutes: a connection of its own with a deadline to match.
            server::Database generator(settings.database, 1,
                                       {std::chrono::milliseconds(2000), std::chrono::minutes(30),
                                        std::chrono::minutes(30)});
            generateBoard(generator, options.rows, longRun);
        }
        httplib::Client http("127.0.0.1", port);
        std::vector<double> top, rank, download;
        // The downloads below pick ids counting up from the smallest one, which relies on the ids
        // having no gaps; an id that isn't there would count as a failure.
        const std::int64_t firstId =
            database.borrow()->exec("SELECT min(id) FROM scores").integer(0, 0);
        const std::int64_t stored =
            database.borrow()->exec("SELECT count(*) FROM scores").integer(0, 0);
        // Steps of 7919, wrapped at the row count, scatter the reads. With 20 clients and 1000
        // rows the first players are 21 and 940. This expects the clients to have taken ids 1 to
        // 20, and the sequence repeats after at most `rows` reads.
        for (int i = 0; i < options.reads; ++i) {
            const auto t0 = Clock::now();
            const auto a = http.Get("/v1/leaderboards/alltime?top=10");
            top.push_back(millisSince(t0));
            // Players spread over the whole board, from the top to the bottom.
            const int player = options.clients + 1 + (i * 7919) % options.rows;
            const auto t1 = Clock::now();
            const auto b = http.Get("/v1/leaderboards/alltime/players/" + std::to_string(player) +
                                    "?neighbours=2");
            rank.push_back(millisSince(t1));
            // Stored runs spread over the whole table, each once: no cache helps.
            const std::int64_t id = firstId + (static_cast<std::int64_t>(i) * 7919) % stored;
            const auto t2 = Clock::now();
            const auto d = http.Get("/v1/replays/" + std::to_string(id));
            download.push_back(millisSince(t2));
            if (!a || a->status != 200 || !b || b->status != 200 || !d || d->status != 200) {
                ++failed;
            }
        }
        // What a client downloads to race the top 10: the board, then each entry's run.
        std::size_t ghostBytes = 0;
        // Only sizes are gathered from here on, so nothing is timed. A run that can't be fetched
        // counts as a failure and adds no bytes.
        const auto board = http.Get("/v1/leaderboards/alltime?top=10");
        if (board && board->status == 200) {
            ghostBytes += board->body.size();
            const nlohmann::json entries = nlohmann::json::parse(board->body)["entries"];
            for (const auto& entry : entries) {
                const auto run = http.Get("/v1/replays/" +
                                          std::to_string(entry["replayId"].get<std::int64_t>()));
                if (!run || run->status != 200) {
                    ++failed;
                    continue;
                }
                ghostBytes += run->body.size();
            }
        } else {
            ++failed;
        }
        // The report copied the count before this phase began, so it is written again with the
        // board's failures added.
        report["failures"] = failed;
        report["replays"] = {
            {"stored", stored},
            {"downloadMillis",
             {{"p50", percentile(download, 0.5)}, {"p99", percentile(download, 0.99)}}},
            {"topTenGhostBytes", ghostBytes}};
        // The key is the same whatever `--rows` was; `players` gives the real size, with the
        // load's clients included.
        report["millionBoard"] = {
            {"players", store.playersOn(server::Board::allTime())},
            {"largestTie", database.borrow()
                               ->exec("SELECT max(players) FROM board_counts WHERE kind = 0")
                               .integer(0, 0)},
            {"topMillis", {{"p50", percentile(top, 0.5)}, {"p99", percentile(top, 0.99)}}},
            {"rankMillis", {{"p50", percentile(rank, 0.5)}, {"p99", percentile(rank, 0.99)}}}};
    }
    // Must come before the join, which waits for serve() to return.
    server.stop();
    serving.join();
    std::cout << report.dump() << std::endl;
    return failed == 0 ? 0 : 1;
}
