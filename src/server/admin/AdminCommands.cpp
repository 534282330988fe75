/*
 * Runs one moderation command against the database and returns an exit code. The arguments are
 * split into the command's own options and those passed on to the server's parser, so both find
 * the same database and game settings. Once the schema is migrated, the command either changes a
 * player's visibility, lists flagged runs, or plays stored replays again. Replays are played in
 * batches, each relabelled as the current simulation before it is checked against its stored
 * score.
 */
#include "server/admin/AdminCommands.h"

#include "config/ExitCodes.h"
#include "replay/ReplayFormat.h"
#include "replay/Versions.h"
#include "server/config/GameSettings.h"
#include "server/config/ServerSettings.h"
#include "server/db/Database.h"
#include "server/db/Migrations.h"
#include "server/store/ScoreStore.h"
#include "server/verify/RunCheck.h"
#include "sim/SettingsLoader.h"

#include <charconv>
#include <optional>

namespace zelk::server {

namespace {

constexpr std::size_t simulationVersionAt = 5; // after "ZDRP" and the format byte

// The whole text must be the number: "12x", "+5" and " 7" are refused, as are an empty text, a
// value too large for 64 bits and anything below 1. `what` only names the option in the message.
std::int64_t idOf(std::string_view text, const char* what) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 1) {
        throw ServerSettingsError(std::string(what) +
                                  ": expected a whole number of at least 1, "
                                  "got '" +
                                  std::string(text) + "'");
    }
    return value;
}

struct AdminCommand {
    std::string verb;
    // 0 means no id was given; idOf never returns it, so it cannot be mistaken for a real one.
    std::int64_t player = 0;
    std::string reason;
    int limit = 100;
    // Views into the caller's arguments, which must outlive this command.
    std::vector<std::string_view> serverArgs; // --config, --database
};

AdminCommand parseAdmin(std::span<const std::string_view> args) {
    if (args.empty()) {
        throw ServerSettingsError("admin: give a command: hide, unhide, flagged or reverify");
    }
    AdminCommand command;
    command.verb = std::string(args[0]);
    if (command.verb != "hide" && command.verb != "unhide" && command.verb != "flagged" &&
        command.verb != "reverify") {
        throw ServerSettingsError("admin: unknown command '" + command.verb +
                                  "' (hide, unhide, flagged, reverify)");
    }
    // Index of the first option: 1 after the verb, 2 when a player id follows it.
    std::size_t i = 1;
    if (command.verb == "hide" || command.verb == "unhide") {
        if (args.size() < 2) {
            throw ServerSettingsError("admin " + command.verb + ": name the player's id");
        }
        command.player = idOf(args[1], "admin player");
        i = 2;
    }
    for (; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Moves `i` onto the value, so the loop's own ++i then steps past it. In "hide 7 --reason
        // spam", `i` goes from 2 to 3 here and the loop ends at 4.
        const auto value = [&]() {
            if (i + 1 >= args.size()) {
                throw ServerSettingsError(std::string(arg) + " needs a value");
            }
            return args[++i];
        };
        // Each option is tied to its verb, so --limit after "hide" ends up as an unknown option. A
        // repeated option keeps its last value.
        if (arg == "--reason" && command.verb == "hide") {
            command.reason = std::string(value());
        } else if (arg == "--player" && command.verb == "reverify") {
            command.player = idOf(value(), "--player");
        } else if (arg == "--limit" && command.verb == "flagged") {
            // The cap is applied in 64 bits before the cast: 3000000000 becomes 10000 and not a
            // wrapped int.
            command.limit =
                static_cast<int>(std::min<std::int64_t>(idOf(value(), "--limit"), 10000));
        } else if (arg == "--config" || arg == "--database") {
            // Passed on as an option and value pair, in the order given, for
            // parseServerCommandLine to read.
            command.serverArgs.push_back(arg);
            command.serverArgs.push_back(value());
        } else {
            throw ServerSettingsError("admin " + command.verb + ": unknown option '" +
                                      std::string(arg) + "'");
        }
    }
    // Checked after the loop, so an empty text given to --reason is refused like a missing one.
    if (command.verb == "hide" && command.reason.empty()) {
        throw ServerSettingsError("admin hide: give --reason TEXT (it is kept with the player)");
    }
    return command;
}

// Walks the stored runs in batches, continuing after the last score id seen. This relies on the
// store returning ids beyond `after` in rising order; otherwise runs would be skipped or repeated.
// An empty batch ends the walk, not a short one.
int reverify(ScoreStore& store, const Settings& game, std::int64_t player, std::ostream& out) {
    std::int64_t after = 0;
    int checked = 0;
    int changed = 0;
    for (;;) {
        const auto runs = store.storedRuns(player, after, 200);
        if (runs.empty()) {
            break;
        }
        for (const StoredRun& run : runs) {
            after = run.scoreId;
            ++checked;
            std::vector<std::uint8_t> bytes(run.replay.begin(), run.replay.end());
            const CheckedRun now = checkRun(asCurrentSimulation(std::move(bytes)), game);
            // All three must hold. A run that now scores more is listed too: stored 120 and now
            // 121 counts as changed.
            const bool same =
                now.reason.empty() && now.found.finished && now.found.score == run.score;
            if (!same) {
                ++changed;
                out << "run " << run.scoreId << " of player " << run.playerId
                    << ": verified by simulation "
                    << replay::describeVersion(replay::simulationVersions, run.simulationVersion)
                    << " at score " << run.score << "; under "
                    << replay::describeVersion(replay::simulationVersions,
                                               replay::simulationVersion)
                    << ": "
                    << (!now.reason.empty()   ? now.reason
                        : !now.found.finished ? std::string("the run does not end")
                                              : "score " + std::to_string(now.found.score))
                    << '\n';
            }
        }
    }
    out << "reverified " << checked << " stored runs under simulation "
        << replay::describeVersion(replay::simulationVersions, replay::simulationVersion) << ": "
        << changed << " no longer give their score\n";
    // Success means the check was carried out, even when runs changed; the count is only in the
    // output.
    return exit_code::success;
}

} // namespace

std::vector<std::uint8_t> asCurrentSimulation(std::vector<std::uint8_t> bytes) {
    // 13 bytes is the least that holds both fields apart: the version in bytes 5 to 8 and the
    // checksum in 9 to 12. It also keeps the subtraction below from wrapping.
    if (bytes.size() < simulationVersionAt + 8) {
        return bytes; // the reader names what is wrong
    }
    std::uint32_t version = replay::simulationVersion;
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first: version 5 is written as 5, 0, 0, 0. The format byte before it is left
        // alone.
        bytes[simulationVersionAt + i] = static_cast<std::uint8_t>(version >> (8 * i));
    }
    const std::size_t body = bytes.size() - 4;
    // Computed after the version is written, since it covers every byte but the last four, the new
    // number included.
    std::uint32_t crc = replay::crc32(std::span(bytes.data(), body));
    for (int i = 0; i < 4; ++i) {
        bytes[body + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    }
    return bytes;
}

int runAdmin(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    AdminCommand command;
    ServerCommandLine commandLine;
    Settings game;
    try {
        command = parseAdmin(args);
        commandLine = parseServerCommandLine(command.serverArgs);
        // Loaded for every command though only reverify uses them, so bad game settings stop a
        // hide as well, before the database is opened.
        game = loadGameSettings(commandLine.settings);
    } catch (const ServerSettingsError&) {
        return reportSettingsError(err);
    } catch (const SettingsError&) {
        return reportSettingsError(err);
    }
    try {
        Database database(commandLine.settings.database, 1);
        {
            // The borrow ends with this block, before the store starts its own work on the
            // database.
            auto connection = database.borrow();
            migrate(*connection);
        }
        ScoreStore store(database);
        if (command.verb == "hide" || command.verb == "unhide") {
            const bool found = command.verb == "hide"
                                   ? store.hidePlayer(command.player, command.reason)
                                   : store.unhidePlayer(command.player);
            if (!found) {
                err << "zelk-drift-server: admin " << command.verb << ": no player "
                    << command.player << '\n';
                return exit_code::failure;
            }
            out << "player " << command.player
                << (command.verb == "hide" ? " hidden from every board: " + command.reason
                                           : std::string(" shown on the boards again"))
                << '\n';
            return exit_code::success;
        }
        if (command.verb == "flagged") {
            for (const FlaggedRun& f : store.flaggedRuns(command.limit)) {
                out << f.flaggedAt << " flag " << f.id << " player " << f.playerId << " ("
                    << f.displayName << ") seed " << f.seed << ": " << f.reason << '\n';
            }
            return exit_code::success;
        }
        // Reached by elimination: parseAdmin lets four verbs through and the other three have
        // returned. A new verb needs its own branch above, or it would run this.
        return reverify(store, game, command.player, out);
    } catch (const DatabaseError& e) {
        err << "zelk-drift-server: " << e.what() << '\n';
        return exit_code::failure;
    }
}

} // namespace zelk::server
