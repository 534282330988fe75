/*
 * Turns the command line into a running server and an exit code. An "admin" first word hands the
 * rest to the moderation commands; otherwise settings are parsed, the stop signals blocked, the
 * database migrated, and the store, verifiers and HTTP server built on top of each other. The
 * calling thread then blocks in serve() while a second thread waits for a signal and calls stop().
 * Both share the flag that tells whether serving has already ended. The signals must be blocked
 * before the first thread is made.
 */
#include "server/ServerMain.h"

#include "config/ExitCodes.h"
#include "protocol/SignedRequest.h"
#include "server/admin/AdminCommands.h"
#include "server/api/LeaderboardServer.h"
#include "server/config/GameSettings.h"
#include "server/db/Database.h"
#include "server/db/Migrations.h"
#include "server/store/ScoreStore.h"
#include "server/verify/VerifierPool.h"
#include "sim/SettingsLoader.h"

#include <atomic>
#include <csignal>
#include <memory>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>

namespace zelk::server {

namespace {

bool loopback(const std::string& host) {
    return host == "127.0.0.1" || host == "::1" || host == "localhost";
}

} // namespace

int runServer(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    if (!args.empty() && args[0] == "admin") {
        return runAdmin(args.subspan(1), out, err);
    }
    ServerCommandLine commandLine;
    Settings gameSettings;
    try {
        commandLine = parseServerCommandLine(args);
        // Help returns before the game settings are loaded, so it works even when those are
        // broken.
        if (commandLine.help) {
            out << serverUsageText();
            return exit_code::success;
        }
        gameSettings = loadGameSettings(commandLine.settings);
    } catch (const ServerSettingsError&) {
        return reportSettingsError(err);
    } catch (const SettingsError&) {
        return reportSettingsError(err);
    }
    const ServerSettings& settings = commandLine.settings;
    if (!protocol::cryptoReady()) {
        err << "zelk-drift-server: libsodium cannot be initialised\n";
        return exit_code::failure;
    }

    // SIGINT and SIGTERM go to one thread that stops the server; every thread made from here
    // on inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        // From here on each object is built from earlier ones, and they are destroyed in reverse:
        // the server goes before the store and verifiers handed to it. Keep the declaration order.
        VerifierPool verifiers(gameSettings, settings.workers,
                               static_cast<unsigned>(settings.limits.verifyQueuePerWorker));
        // A setting of 0 means derive it: 3 verifier workers give max(8, 6) = 8 threads, 6 workers
        // give 12.
        const unsigned httpThreads = settings.httpThreads != 0
                                         ? settings.httpThreads
                                         : std::max(8u, 2 * verifiers.workers());
        const DatabaseTimeouts timeouts{
            std::chrono::milliseconds(2000),
            std::chrono::milliseconds(settings.limits.databaseMilliseconds),
            std::chrono::milliseconds(settings.limits.databaseMilliseconds)};
        Database database(settings.database, httpThreads + 1, timeouts);
        {
            auto connection = database.borrow();
            // Only the primary is migrated here, and it happens before the port is opened.
            const int version = migrate(*connection);
            out << "zelk-drift-server: database schema version " << version << '\n';
        }
        // Board reads may go to a replica; the primary serves them when none is set.
        std::unique_ptr<Database> replica;
        if (!settings.readDatabase.empty()) {
            replica = std::make_unique<Database>(settings.readDatabase, httpThreads, timeouts);
        }
        ScoreStore store(database, replica ? *replica : database);
        SystemClock clock;
        // Sockets for every connection the settings allow, and some to spare.
        rlimit files{};
        if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
            // Raises the soft limit to the hard one. If the call fails, the server carries on with
            // the limit it had.
            files.rlim_cur = files.rlim_max;
            setrlimit(RLIMIT_NOFILE, &files);
        }
        LeaderboardServer server(settings, gameSettings, store, verifiers, clock, &out);
        if (!server.valid()) {
            err << "zelk-drift-server: cannot set up TLS with the certificate and key given\n";
            return exit_code::badInput;
        }
        const int port = server.bind();
        if (port < 0) {
            err << "zelk-drift-server: cannot listen on " << settings.host << ":" << settings.port
                << '\n';
            return exit_code::failure;
        }
        if (!settings.tls() && !loopback(settings.host)) {
            err << "zelk-drift-server: warning: serving plain HTTP on " << settings.host
                << "; set [tls] or put a TLS-terminating proxy in front\n";
        }
        out << "zelk-drift-server: listening on " << (settings.tls() ? "https" : "http") << "://"
            << settings.host << ":" << port << " with " << verifiers.workers() << " verifiers"
            << std::endl;
        std::atomic<bool> servingEnded{false};
        std::thread stopper([&] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            // On a signal the flag is still false and the message is printed; when serving ended
            // by itself the wake-up below finds it true and stays quiet.
            if (!servingEnded) {
                out << "zelk-drift-server: stopping: finishing the requests in flight" << std::endl;
            }
            server.stop();
        });
        const bool served = server.serve();
        servingEnded = true;
        // Wake the stopper if serving ended on its own.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
        out << "zelk-drift-server: stopped" << std::endl;
        return served ? exit_code::success : exit_code::failure;
    } catch (const DatabaseError& e) {
        err << "zelk-drift-server: " << e.what() << '\n';
        return exit_code::failure;
    }
}

} // namespace zelk::server
