/*
 * Finds the deployment settings file, reads it within a size limit and turns it into a checked
 * Settings. A launch that names no file takes its path from the search list. The bytes then go
 * from the descriptor read into the TOML parser, and the resulting table is queried key by key,
 * each value being held against a rule for its form. The first fault ends the work with a
 * SettingsError, so a caller gets a complete Settings or none.
 */
#include "sim/SettingsLoader.h"

#include "game/menus/StoreLinks.h"
#include "game/services/RunLink.h"
#include "platform/ExecutableFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <toml++/toml.h>
#include <unistd.h>

namespace zelk {

namespace {

// Closes the descriptor it was given when it goes.
class FileDescriptor {
public:
    // Takes over a descriptor that must already be known to be open; a failed open is handled
    // before one of these is made.
    explicit FileDescriptor(int fd) : fd_(fd) {}
    // A copy would close the same number twice, and by then it could belong to another file.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { ::close(fd_); }

private:
    int fd_;
};

// Used when assets.font is absent. Being absolute, it is not joined to the settings file's folder.
constexpr const char* DefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Compares with ASCII directly: std::isdigit would depend on the locale and is undefined for a
// negative char.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isLetterOrDigit(char c) {
    return isLetter(c) || isDigit(c);
}

// True for an empty text, so a rule that uses it has to check the length as well.
bool allOf(std::string_view text, bool (*test)(char)) {
    return std::all_of(text.begin(), text.end(), test);
}

// The form one key must have. `expected` is placed after the word "expected" in messages, so it is
// written as a noun phrase. The key and the phrase are views and must outlive the rule; string
// literals do.
struct Rule {
    std::string_view key; // dotted path in the file
    std::string_view expected;
    std::function<bool(std::string_view)> accepts;
    bool secret = false;
};

// Looks up values in a table it refers to but does not own, so the table must outlive it.
class Reader {
public:
    Reader(const toml::table& root, std::string source) : root_(root), source_(std::move(source)) {}

    std::string text(const Rule& rule) const {
        const toml::node_view<const toml::node> node = root_.at_path(rule.key);
        if (!node) {
            // There is no node to take a position from, so this message names the file and key
            // without a line.
            fail(nullptr, rule, "missing key");
        }
        const auto* value = node.as_string();
        // Other TOML types are not converted: game_id = 1234567 without quotes is an integer and
        // is refused, though its seven digits would fit the rule.
        if (!value) {
            fail(node.node(), rule, "not a string");
        }
        const std::string& got = value->get();
        if (!rule.accepts(got)) {
            // The rejected text of a secret is left out of the message; that of other keys helps
            // to find the mistake.
            fail(node.node(), rule, rule.secret ? "a value of another form" : quoted(got));
        }
        return got;
    }

    // The fallback is returned unchecked when the key is absent. A key that is present but empty
    // or not a string fails, so a mistake does not quietly turn into the fallback.
    std::string optionalText(std::string_view key, std::string fallback) const {
        const toml::node_view<const toml::node> node = root_.at_path(key);
        if (!node) {
            return fallback;
        }
        Rule rule{key, "a non-empty string", [](std::string_view s) { return !s.empty(); }};
        return text(rule);
    }

private:
    [[noreturn]] void fail(const toml::node* node, const Rule& rule, const std::string& got) const {
        std::ostringstream message;
        message << source_;
        if (node && node->source().begin.line > 0) {
            message << ':' << node->source().begin.line;
        }
        message << ": key '" << rule.key << "': expected " << rule.expected << ", got " << got;
        throw SettingsError(message.str());
    }

    // The value in quotes, shortened and with anything unprintable shown as '?'.
    static std::string quoted(std::string_view text) {
        std::string out = "\"";
        for (char c : text.substr(0, 64)) {
            out += (c >= 0x20 && c < 0x7f && c != '"') ? c : '?';
        }
        // A value of 64 bytes is shown whole; one of 65 shows its first 64 and the dots.
        if (text.size() > 64) {
            out += "...";
        }
        out += '"';
        return out;
    }

    const toml::table& root_;
    std::string source_;
};

Rule exactly(std::string_view key, std::size_t length, bool (*test)(char), std::string_view what,
             bool secret = false) {
    // Length and test are captured by value because the lambda is called after this function has
    // returned.
    return Rule{key, what,
                [length, test](std::string_view s) { return s.size() == length && allOf(s, test); },
                secret};
}

// Values are read in a fixed order and the first bad one throws, so a file with several faults
// reports one per launch.
Settings fromTable(const toml::table& root, const std::filesystem::path& source) {
    const Reader reader(root, source.string());
    Settings settings;
    settings.adGameId = reader.text(exactly("ads.game_id", 7, isDigit, "exactly 7 digits"));
    settings.packageId = reader.text(
        {"app.package_id", "a package identifier such as com.example.game", validPackageId});
    settings.storeWebHost = reader.text(
        {"app.store_web_host", "a bare host name such as store.example.com", validWebHost});
    settings.storePassword =
        reader.text(exactly("store.password", 10, isLetter, "exactly 10 letters (A-Z, a-z)", true));
    settings.storeSalt = reader.text(
        exactly("store.salt", 12, isLetterOrDigit, "exactly 12 letters and digits", true));
    const auto serviceId = [&](std::string_view key) {
        return reader.text(exactly(key, 18, isLetterOrDigit, "exactly 18 letters and digits"));
    };
    GameServiceIds& ids = settings.gameServices;
    ids.leaderboardHighScore = serviceId("game_services.leaderboard_high_score");
    ids.achievementHighScore50 = serviceId("game_services.achievement_high_score_50");
    ids.achievementHighScore100 = serviceId("game_services.achievement_high_score_100");
    ids.achievementCollect50Coins = serviceId("game_services.achievement_collect_50_coins");
    ids.achievementCollect100Coins = serviceId("game_services.achievement_collect_100_coins");

    std::filesystem::path font = reader.optionalText("assets.font", DefaultFont);
    if (font.is_relative()) {
        // With the settings in /etc/zelk-drift/zelk-drift.toml, "fonts/a.ttf" becomes
        // /etc/zelk-drift/fonts/a.ttf, whatever the working folder is.
        font = source.parent_path() / font;
    }
    settings.fontPath = font;

    // This key and the two after it may be left out, and the field then keeps what Settings gives
    // it; once present, a key must pass its rule.
    if (root.at_path("online.server")) {
        settings.onlineServer =
            reader.text({"online.server", "an address such as https://scores.example.com:8443",
                         [](std::string_view s) {
                             // Searching backwards from position 0 can match at the start alone,
                             // which makes this a prefix test.
                             return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0;
                         }});
    }
    if (root.at_path("online.display_name")) {
        settings.onlineDisplayName =
            reader.text({"online.display_name", "3 to 20 letters, digits, spaces, '_', '-' or '.'",
                         [](std::string_view s) {
                             // The length is tested first because front() and back() are undefined
                             // on an empty string. "A-1" passes; "Al" is too short and " Al"
                             // starts with a space.
                             return s.size() >= 3 && s.size() <= 20 && s.front() != ' ' &&
                                    s.back() != ' ' && std::all_of(s.begin(), s.end(), [](char c) {
                                        return isLetterOrDigit(c) || c == ' ' || c == '_' ||
                                               c == '-' || c == '.';
                                    });
                         }});
    }
    if (root.at_path("page.address")) {
        settings.pageAddress = reader.text(
            {"page.address", "the browser build's address, such as https://play.example.com/",
             validWebAddress});
    }
    return settings;
}

} // namespace

Settings SettingsLoader::parse(std::string_view text, const std::filesystem::path& sourceName) {
    toml::table root;
    try {
        // The parser's own exception is turned into a SettingsError below, so callers have one
        // type to catch for bad syntax and bad values.
        root = toml::parse(text, sourceName.string());
    } catch (const toml::parse_error& error) {
        std::ostringstream message;
        message << sourceName.string();
        if (error.source().begin.line > 0) {
            message << ':' << error.source().begin.line << ':' << error.source().begin.column;
        }
        message << ": not valid TOML: " << error.description();
        throw SettingsError(message.str());
    }
    return fromTable(root, sourceName);
}

Settings SettingsLoader::load(const std::filesystem::path& file) {
    return parse(readSettingsFile(file), file);
}

std::string SettingsLoader::readSettingsFile(const std::filesystem::path& file) {
    const auto cannotRead = [&](const std::string& why) {
        // Returns the error instead of throwing it, so that each failing branch below visibly ends
        // in a throw.
        return SettingsError(file.string() + ": cannot read the settings file (" + why + ")");
    };
    // Non-blocking, so that opening a FIFO with no writer does not wait; what is not a regular
    // file is refused before a byte is read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        throw cannotRead(errno == ENOENT ? "missing" : std::strerror(errno));
    }
    // From here on, every throw and the normal return close the descriptor.
    const FileDescriptor owned(fd);
    struct stat info {};
    // Asks about the open descriptor, not the path, so the file checked is the one read even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        throw cannotRead(std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        throw cannotRead(S_ISDIR(info.st_mode) ? "it is a folder" : "not a regular file");
    }
    const auto tooLarge = [&] {
        return cannotRead("larger than " + std::to_string(MaxFileBytes) + " bytes");
    };
    // Refuses a file already known to be too large before the buffer is allocated.
    if (info.st_size > static_cast<off_t>(MaxFileBytes)) {
        throw tooLarge();
    }
    // Read one byte past the limit, in case the file grew since fstat.
    std::string content(MaxFileBytes + 1, '\0');
    std::size_t filled = 0;
    // One read may return fewer bytes than asked for, so reading goes on until the end of the file
    // or a full buffer.
    while (filled < content.size()) {
        const ssize_t got = ::read(fd, content.data() + filled, content.size() - filled);
        // A signal arrived before any byte was read; the same read is tried again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw cannotRead(std::strerror(errno));
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    // The buffer holds 1048577 bytes: a file of 1048576 leaves one unused and passes, while a
    // longer one fills it and is refused.
    if (filled > MaxFileBytes) {
        throw tooLarge();
    }
    content.resize(filled);
    return content;
}

// For a program in /usr/bin the order is /usr/bin/config/, /etc/zelk-drift/,
// /usr/share/zelk-drift/. When the program's folder is not known, /etc/zelk-drift/ is the one
// candidate.
std::vector<std::filesystem::path>
SettingsLoader::searchPath(const std::optional<std::filesystem::path>& programFolder) {
    const std::filesystem::path fileName = "zelk-drift.toml";
    std::vector<std::filesystem::path> candidates;
    // A build tree's own settings first (a developer's machine may have the system's too);
    // then the system's, which take the place of those an installed game brings.
    if (programFolder) {
        candidates.push_back(*programFolder / "config" / fileName);
    }
    candidates.push_back(std::filesystem::path("/etc/zelk-drift") / fileName);
    if (programFolder) {
        candidates.push_back(
            (*programFolder / ".." / "share" / "zelk-drift" / fileName).lexically_normal());
    }
    return candidates;
}

std::filesystem::path
SettingsLoader::firstExisting(const std::vector<std::filesystem::path>& candidates) {
    std::string looked;
    for (const std::filesystem::path& candidate : candidates) {
        std::error_code ec;
        // With the error code, a candidate that cannot be examined counts as not found and the
        // search goes on instead of throwing.
        if (std::filesystem::is_regular_file(candidate, ec)) {
            return candidate;
        }
        looked += (looked.empty() ? "" : ", ") + candidate.string();
    }
    throw SettingsError("no settings file found (looked for " + looked +
                        "); give one with --config FILE");
}

std::filesystem::path SettingsLoader::defaultPath() {
    return firstExisting(searchPath(platform::executableFolder()));
}

} // namespace zelk
