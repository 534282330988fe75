/*
 * Builds a ServerSettings from defaults, an optional TOML file and the command line, later sources
 * overwriting earlier ones. parseServerCommandLine gathers the options, hands the --config text to
 * parseServerSettings, then lays the options over the result. The read helpers leave their target
 * alone when a key is absent, which is how a default survives. A file's ranges and cross-field
 * rules are checked once, after all its sections are read. Refusals are raised through fail() as
 * ServerSettingsError.
 */
#include "server/config/ServerSettings.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>
#include <toml++/toml.h>
#include <vector>

namespace zelk::server {

namespace {

[[noreturn]] void fail(const std::string& message) {
    throw ServerSettingsError(message);
}

// The whole text must be consumed: "80x" stops at the x, so end falls short and it is refused.
// from_chars takes no leading space or plus sign and reports a number too big for Number as an
// error.
template <typename Number> Number parseNumber(std::string_view text, const std::string& what) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) {
        fail(what + ": expected a whole number, got '" + std::string(text) + "'");
    }
    return value;
}

// Sees defaults and file values already merged. The messages name only the key;
// parseServerSettings puts the file in front.
void checkSettings(const ServerSettings& settings) {
    // Unequal emptiness means exactly one of the two is set. tls() looks at the certificate alone,
    // so it would say yes without a key.
    if (settings.tlsCertificate.empty() != settings.tlsPrivateKey.empty()) {
        fail("TLS needs both a certificate and a private key (tls.certificate, tls.private_key)");
    }
    const Limits& limits = settings.limits;
    if (limits.maxBodyBytes < 1024 || limits.maxBodyBytes > 16 * 1024 * 1024) {
        fail("limits.max_body_bytes: expected 1024 to 16777216");
    }
    // readInteger already refuses negatives, so from a file it is 0 that this catches.
    if (limits.maxReplayGameSeconds < 1 || limits.clockSkewSeconds < 1 ||
        limits.writesPerMinutePerPlayer < 1 || limits.writesPerMinutePerAddress < 1 ||
        limits.replayReadsPerMinutePerAddress < 1 || limits.maxTop < 1 ||
        limits.maxNeighbours < 0 || limits.verifyQueuePerWorker < 1 || limits.headerSeconds < 1 ||
        limits.bodySeconds < 1 || limits.idleSeconds < 1 || limits.databaseMilliseconds < 1 ||
        limits.verifySeconds < 1) {
        fail("limits: every limit must be at least 1 (max_neighbours at least 0)");
    }
    // Upper bounds only: 0 has to pass, since for both it stands for a count chosen automatically.
    if (settings.workers > 1024 || settings.httpThreads > 4096) {
        fail("workers: at most 1024 (http_threads at most 4096)");
    }
    if (settings.listenBacklog < 1 || settings.maxConnections < 1) {
        fail("server.listen_backlog and server.max_connections must be at least 1");
    }
    for (const std::string& proxy : settings.trustedProxies) {
        boost::system::error_code ec;
        boost::asio::ip::make_address(proxy, ec);
        if (ec) {
            fail("server.trusted_proxies: '" + proxy + "' is not an IP address");
        }
    }
    for (const std::string& origin : settings.pageOrigins) {
        // Sent back in a header: a scheme and a host, nothing that could end a header line.
        const bool plain = std::all_of(origin.begin(), origin.end(), [](char c) {
            // isalnum is undefined for negative values other than EOF, which a plain char above
            // 127 may be, hence the cast.
            return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '/' ||
                   c == '.' || c == '-' || c == '[' || c == ']';
        });
        const bool scheme = origin.rfind("http://", 0) == 0 || origin.rfind("https://", 0) == 0;
        // The order protects back(): an empty origin has no scheme, so the test is settled before
        // back() would read an empty string. A trailing slash is refused because a browser's
        // Origin header has none.
        if (origin != "*" && (!plain || !scheme || origin.back() == '/')) {
            fail("server.page_origins: '" + origin +
                 "' is not an origin like https://play.example.com (or *)");
        }
    }
}

void readStrings(const toml::table& table, std::string_view key, const std::string& name,
                 const char* what, std::vector<std::string>& into,
                 const std::filesystem::path& source) {
    const toml::node* node = table.get(key);
    if (!node) {
        return;
    }
    const toml::array* list = node->as_array();
    // Ends in fail(), which throws, so the code after each call can use the list or item without a
    // further check.
    const auto wrong = [&] {
        fail(source.string() + ": " + name + ": expected a list of " + what);
    };
    if (!list) {
        wrong();
    }
    for (const toml::node& item : *list) {
        if (!item.is_string()) {
            wrong();
        }
        // Appends rather than assigns, so the result is exactly the file's list only because the
        // target starts empty.
        into.push_back(*item.value<std::string>());
    }
}

template <typename Number>
void readInteger(const toml::table& table, std::string_view key, const std::string& name,
                 Number& into, const std::filesystem::path& source) {
    const toml::node* node = table.get(key);
    if (!node) {
        return;
    }
    const auto value = node->value<std::int64_t>();
    // is_integer() is needed because value() may convert a float such as 5.0. The sign is tested
    // before the cast to unsigned, where -1 would become a huge number. The last test uses the
    // field's own maximum: for an int, 2147483647 passes and 2147483648 fails, so the final cast
    // can't change the value.
    if (!node->is_integer() || !value || *value < 0 ||
        static_cast<std::uint64_t>(*value) >
            static_cast<std::uint64_t>(std::numeric_limits<Number>::max())) {
        fail(source.string() + ": " + name + ": expected a whole number of at least 0");
    }
    into = static_cast<Number>(*value);
}

void readString(const toml::table& table, std::string_view key, const std::string& name,
                std::string& into, const std::filesystem::path& source) {
    const toml::node* node = table.get(key);
    if (!node) {
        return;
    }
    if (!node->is_string()) {
        fail(source.string() + ": " + name + ": expected a string");
    }
    // An empty string that is present overwrites the default; only an absent key keeps it.
    into = *node->value<std::string>();
}

// A relative path is taken from the settings file's directory, not the working directory:
// "cert.pem" in /etc/zelk/server.toml becomes /etc/zelk/cert.pem. An absent key and an empty
// string look the same here, and both leave the field alone.
void readPath(const toml::table& table, std::string_view key, const std::string& name,
              std::filesystem::path& into, const std::filesystem::path& source) {
    std::string text;
    readString(table, key, name, text, source);
    if (!text.empty()) {
        const std::filesystem::path path(text);
        into = path.is_relative() ? source.parent_path() / path : path;
    }
}

// Without this, a misspelt key would be ignored and its default used in silence. The list of known
// keys has to grow with each new setting, or the new key is refused.
void rejectUnknownKeys(const toml::table& table, std::string_view section,
                       std::initializer_list<std::string_view> known,
                       const std::filesystem::path& source) {
    for (const auto& [key, node] : table) {
        bool found = false;
        for (std::string_view k : known) {
            found = found || key.str() == k;
        }
        if (!found) {
            fail(source.string() + ": unknown setting " + std::string(section) + "." +
                 std::string(key.str()));
        }
    }
}

// Null means the section is absent and its defaults stand. A key of that name that isn't a table,
// such as tls = true, is an error instead.
const toml::table* section(const toml::table& root, std::string_view name,
                           const std::filesystem::path& source) {
    const toml::node* node = root.get(name);
    if (!node) {
        return nullptr;
    }
    if (!node->is_table()) {
        fail(source.string() + ": [" + std::string(name) + "] must be a table");
    }
    return node->as_table();
}

} // namespace

// Serves both --listen and server.listen. Host and port are stored only after the checks, so a
// refused value leaves the settings unchanged.
void parseListen(std::string_view value, ServerSettings& settings) {
    // Splits at the last colon, because an IPv6 host has colons of its own: "[::1]:8080" gives
    // "[::1]", stripped below to "::1", and port 8080. A colon at 0 means there is no host.
    const std::size_t colon = value.rfind(':');
    if (colon == std::string_view::npos || colon == 0) {
        fail("--listen: expected HOST:PORT, got '" + std::string(value) + "'");
    }
    std::string_view host = value.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    // Parsed wider than 16 bits so that 70000 reaches the range check and gets its own message.
    // Port 0 passes.
    const auto port = parseNumber<unsigned>(value.substr(colon + 1), "--listen port");
    if (port > 65535) {
        fail("--listen: port " + std::to_string(port) + " is not 0 to 65535");
    }
    settings.host = std::string(host);
    settings.port = static_cast<std::uint16_t>(port);
}

// Doesn't open source: the path only names the file in messages and anchors relative paths.
ServerSettings parseServerSettings(std::string_view text, const std::filesystem::path& source) {
    toml::table root;
    try {
        root = toml::parse(text, source.string());
    } catch (const toml::parse_error& e) {
        std::ostringstream message;
        message << source.string() << ":" << e.source().begin.line << ": " << e.description();
        fail(message.str());
    }
    rejectUnknownKeys(root, "", {"server", "tls", "limits"}, source);
    ServerSettings settings;
    if (const toml::table* server = section(root, "server", source)) {
        rejectUnknownKeys(*server, "server",
                          {"listen", "database", "read_database", "workers", "http_threads",
                           "game_settings", "listen_backlog", "max_connections", "drain_seconds",
                           "trusted_proxies", "page_origins"},
                          source);
        // Goes through a scratch string because one key fills two fields. If it is absent or
        // empty, the default host and port stay.
        std::string listen;
        readString(*server, "listen", "server.listen", listen, source);
        if (!listen.empty()) {
            try {
                parseListen(listen, settings);
            } catch (const ServerSettingsError& e) {
                fail(source.string() + ": server.listen: " + e.what());
            }
        }
        readString(*server, "database", "server.database", settings.database, source);
        readString(*server, "read_database", "server.read_database", settings.readDatabase, source);
        readInteger(*server, "workers", "server.workers", settings.workers, source);
        readInteger(*server, "http_threads", "server.http_threads", settings.httpThreads, source);
        readPath(*server, "game_settings", "server.game_settings", settings.gameSettings, source);
        readInteger(*server, "listen_backlog", "server.listen_backlog", settings.listenBacklog,
                    source);
        readInteger(*server, "max_connections", "server.max_connections", settings.maxConnections,
                    source);
        readInteger(*server, "drain_seconds", "server.drain_seconds", settings.drainSeconds,
                    source);
        readStrings(*server, "trusted_proxies", "server.trusted_proxies", "addresses",
                    settings.trustedProxies, source);
        readStrings(*server, "page_origins", "server.page_origins", "origins", settings.pageOrigins,
                    source);
    }
    if (const toml::table* tls = section(root, "tls", source)) {
        rejectUnknownKeys(*tls, "tls", {"certificate", "private_key"}, source);
        readPath(*tls, "certificate", "tls.certificate", settings.tlsCertificate, source);
        readPath(*tls, "private_key", "tls.private_key", settings.tlsPrivateKey, source);
    }
    if (const toml::table* limits = section(root, "limits", source)) {
        Limits& l = settings.limits;
        rejectUnknownKeys(*limits, "limits",
                          {"max_body_bytes", "max_replay_game_seconds", "clock_skew_seconds",
                           "writes_per_minute_per_player", "writes_per_minute_per_address",
                           "replay_reads_per_minute_per_address", "max_top", "max_neighbours",
                           "verify_queue_per_worker", "header_seconds", "body_seconds",
                           "idle_seconds", "database_milliseconds", "verify_seconds"},
                          source);
        readInteger(*limits, "max_body_bytes", "limits.max_body_bytes", l.maxBodyBytes, source);
        readInteger(*limits, "max_replay_game_seconds", "limits.max_replay_game_seconds",
                    l.maxReplayGameSeconds, source);
        readInteger(*limits, "clock_skew_seconds", "limits.clock_skew_seconds", l.clockSkewSeconds,
                    source);
        readInteger(*limits, "writes_per_minute_per_player", "limits.writes_per_minute_per_player",
                    l.writesPerMinutePerPlayer, source);
        readInteger(*limits, "writes_per_minute_per_address",
                    "limits.writes_per_minute_per_address", l.writesPerMinutePerAddress, source);
        readInteger(*limits, "replay_reads_per_minute_per_address",
                    "limits.replay_reads_per_minute_per_address", l.replayReadsPerMinutePerAddress,
                    source);
        readInteger(*limits, "max_top", "limits.max_top", l.maxTop, source);
        readInteger(*limits, "max_neighbours", "limits.max_neighbours", l.maxNeighbours, source);
        readInteger(*limits, "verify_queue_per_worker", "limits.verify_queue_per_worker",
                    l.verifyQueuePerWorker, source);
        readInteger(*limits, "header_seconds", "limits.header_seconds", l.headerSeconds, source);
        readInteger(*limits, "body_seconds", "limits.body_seconds", l.bodySeconds, source);
        readInteger(*limits, "idle_seconds", "limits.idle_seconds", l.idleSeconds, source);
        readInteger(*limits, "database_milliseconds", "limits.database_milliseconds",
                    l.databaseMilliseconds, source);
        readInteger(*limits, "verify_seconds", "limits.verify_seconds", l.verifySeconds, source);
    }
    // Has to follow the last section, so that the rules judge final values. An empty database is
    // let through, since --database may still supply it.
    try {
        checkSettings(settings);
    } catch (const ServerSettingsError& e) {
        fail(source.string() + ": " + e.what());
    }
    return settings;
}

// The loop only notes which values were given; they are applied afterwards. So "--workers 4" wins
// over the file whether it stands before or after --config.
ServerCommandLine parseServerCommandLine(std::span<const std::string_view> args) {
    ServerCommandLine out;
    std::optional<std::string_view> config, listen, database, workers;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Moves i past the value it takes, so the loop doesn't read it as an option. Whatever
        // comes next is taken, dashes or not: in "--listen --help", "--help" becomes the listen
        // text.
        auto value = [&](std::optional<std::string_view>& into) {
            if (into) {
                fail(std::string(arg) + " given twice");
            }
            if (i + 1 >= args.size()) {
                fail(std::string(arg) + " needs a value");
            }
            into = args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--config") {
            value(config);
        } else if (arg == "--listen") {
            value(listen);
        } else if (arg == "--database") {
            value(database);
        } else if (arg == "--workers") {
            value(workers);
        } else {
            fail("unknown option '" + std::string(arg) + "' (see --help)");
        }
    }
    // Comes before the file is read and a database is demanded, so --help works alone. The loop
    // has finished by then, so an unknown option beside --help still fails.
    if (out.help) {
        return out;
    }
    if (config) {
        const std::filesystem::path file(*config);
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            fail("--config: cannot read " + file.string());
        }
        std::ostringstream text;
        text << in.rdbuf();
        // Replaces all the settings at once, so it must come before the other options are applied
        // or it would wipe them out.
        out.settings = parseServerSettings(text.str(), file);
    }
    // Without --config, checkSettings doesn't run, so each option from here on carries its own
    // check; a new one needs the same.
    if (listen) {
        parseListen(*listen, out.settings);
    }
    if (database) {
        out.settings.database = std::string(*database);
    }
    if (workers) {
        const auto n = parseNumber<unsigned>(*workers, "--workers");
        // 0 is refused here though the file accepts it: leaving the option out keeps the file's
        // value or the automatic count. The ceiling matches checkSettings.
        if (n < 1 || n > 1024) {
            fail("--workers: expected 1 to 1024, got " + std::string(*workers));
        }
        out.settings.workers = n;
    }
    // Checked last, once both places that can name a database have had their say.
    if (out.settings.database.empty()) {
        fail("no database: give --database CONNINFO or server.database in the --config file");
    }
    return out;
}

// The defaults and option names are plain text, so a change to ServerSettings or
// parseServerCommandLine has to be repeated here by hand.
std::string serverUsageText() {
    return "Usage: zelk-drift-server [options]\n"
           "The Zelk Drift leaderboard server: it re-simulates every submitted replay and\n"
           "keeps the verified scores in PostgreSQL.\n"
           "\n"
           "  --listen HOST:PORT   address to serve on (default 127.0.0.1:8080)\n"
           "  --database CONNINFO  a libpq connection string (required here or in the file)\n"
           "  --workers N          replay verifier threads (default: one per hardware thread)\n"
           "  --config FILE        a TOML settings file ([server], [tls], [limits]);\n"
           "                       the options above override it\n"
           "  --help               this text\n"
           "\n"
           "Moderation, against the database (with --config or --database):\n"
           "  admin hide PLAYER --reason TEXT   take a player's scores off every board\n"
           "  admin unhide PLAYER               put them back\n"
           "  admin flagged [--limit N]         runs the checks refused, newest first\n"
           "  admin reverify [--player ID]      re-simulate stored runs under this server's\n"
           "                                    simulation; list those whose score changed\n"
           "\n"
           "Exit codes: 0 stopped cleanly, 1 failure (such as an unreachable database),\n"
           "2 bad options or settings.\n";
}

} // namespace zelk::server
