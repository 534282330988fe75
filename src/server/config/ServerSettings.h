#pragma once
// The server's settings: its command line over its settings file (TOML), checked as a whole
// before anything is opened. A fault throws ServerSettingsError with a message naming the
// option or key and what was expected; main() prints it and exits with code 2.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::server {

class ServerSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Limits {
    std::size_t maxBodyBytes = 96 * 1024;     // a five-minute replay is 32 KB, base64 adds a third
    std::int64_t maxReplayGameSeconds = 1800; // longer replays are refused before re-simulating
    std::int64_t clockSkewSeconds = 300;      // a signed request older or newer than this is stale
    int writesPerMinutePerPlayer = 30;
    int writesPerMinutePerAddress = 120;
    int replayReadsPerMinutePerAddress = 600; // replay downloads: a page of ghosts is ten
    int maxTop = 100;                         // the most entries one board read returns
    int maxNeighbours = 10;                   // above and below one player
    int verifyQueuePerWorker = 4;             // submissions waiting per verifier before 503
    // Deadlines: a request's headers (from the connection's first wait), its whole body, a
    // kept-alive connection's wait for its next request, one database statement, one replay's
    // re-simulation.
    std::int64_t headerSeconds = 5;
    std::int64_t bodySeconds = 15;
    std::int64_t idleSeconds = 5;
    std::int64_t databaseMilliseconds = 5000;
    std::int64_t verifySeconds = 20;
};

struct ServerSettings {
    std::string host = "127.0.0.1";
    std::uint16_t port = 8080;
    std::string database;     // a libpq connection string; may hold a password: never printed
    std::string readDatabase; // board reads (a replica); empty: the same as `database`
    unsigned workers = 0;     // verifier threads; 0: one per hardware thread
    unsigned httpThreads = 0; // 0: twice the verifiers, at least 8
    int listenBacklog = 1024;
    int maxConnections = 10'000;    // beyond: a new connection is answered 503 and closed
    std::int64_t drainSeconds = 10; // on SIGTERM, requests in flight may finish this long
    // Peers whose X-Forwarded-For names the client (a load balancer); from anyone else the
    // header is ignored.
    std::vector<std::string> trustedProxies;
    // Origins of the pages (the browser build) allowed to read the boards and replays and to send
    // signed requests, as "https://host[:port]"; "*" allows any page. Empty: none.
    std::vector<std::string> pageOrigins;
    std::filesystem::path gameSettings;   // the game's settings (its identifiers); empty: default
    std::filesystem::path tlsCertificate; // both set: HTTPS
    std::filesystem::path tlsPrivateKey;
    Limits limits;

    bool tls() const { return !tlsCertificate.empty(); }
};

struct ServerCommandLine {
    bool help = false;
    ServerSettings settings;
};

// `args` excludes the program name. Reads the --config file, if any, then applies the
// other options over it.
ServerCommandLine parseServerCommandLine(std::span<const std::string_view> args);

// The settings of a TOML text; `sourceName` stands for the file in messages.
ServerSettings parseServerSettings(std::string_view text, const std::filesystem::path& sourceName);

// "HOST:PORT" (the host may be an IPv6 address in brackets).
void parseListen(std::string_view value, ServerSettings& settings);

std::string serverUsageText();

} // namespace zelk::server
