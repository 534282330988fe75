/*
 * Turns the program's arguments into AppOptions, or throws UsageError with a message naming the
 * problem. Each argument is split at an inline `=`, looked up in one table of options, and given
 * to that row's function, which checks the value and stores it. Only when all arguments are read
 * are the combinations checked, so the order in which options are given does not affect those
 * rules. The help text is kept apart from the table, so a new option has to be added to both.
 */
#include "app/CommandLine.h"

#include "compat/FloatText.h"

#include <charconv>
#include <cmath>

namespace zelk {

namespace {

// The limit is also written out in parseSeconds' message and must be changed there too.
constexpr double maxSeconds = 10'000'000;

std::uint64_t parseSeed(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so `12x` leaves result.ptr before the
    // end and is refused. A minus sign is not accepted for an unsigned type, and
    // 18446744073709551616, one past the largest value, gives an out-of-range error.
    if (text.empty() || result.ec != std::errc{} || result.ptr != end) {
        throw UsageError("--seed: expected a whole number from 0 to 18446744073709551615, got '" +
                         std::string(text) + "'");
    }
    return value;
}

double parseSeconds(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto result = compat::readFloat(text.data(), end, value);
    // Both ends of the range are allowed, so 0 and 10000000 pass. The isfinite test is needed for
    // NaN, which would slip through the two comparisons because both are false for it.
    if (text.empty() || result.ec != std::errc{} || result.ptr != end || !std::isfinite(value) ||
        value < 0 || value > maxSeconds) {
        throw UsageError("--seconds: expected a number of seconds from 0 to 10000000, got '" +
                         std::string(text) + "'");
    }
    return value;
}

// Catches values given but empty, as in `--script=` or an empty quoted argument; a value that is
// absent altogether is caught in parseCommandLine. The view returned still points into the
// argument, so callers copy it into a string or path.
std::string_view requireText(std::string_view value, const char* whenEmpty) {
    if (value.empty()) {
        throw UsageError(whenEmpty);
    }
    return value;
}

// One row per option: its name, whether it takes a value (`--name V` or `--name=V`), and what it
// sets. A flag's `apply` gets an empty value.
struct OptionRule {
    std::string_view name;
    bool takesValue;
    // A plain function pointer is enough because the lambdas in the table capture nothing, which
    // also lets the table be constexpr.
    void (*apply)(AppOptions& options, std::string_view value);
};

// Names are matched whole, so the order of rows does not matter. An option given twice is applied
// twice and the later value stays: `--seed 1 --seed 2` leaves 2.
constexpr OptionRule optionRules[] = {
    {"--headless", false, [](AppOptions& o, std::string_view) { o.headless = true; }},
    {"--script", true,
     [](AppOptions& o, std::string_view v) {
         o.script =
             std::string(requireText(v, "--script needs a file name, or - for standard input"));
     }},
    {"--seed", true, [](AppOptions& o, std::string_view v) { o.seed = parseSeed(v); }},
    {"--data-dir", true,
     [](AppOptions& o, std::string_view v) {
         o.dataDir = std::filesystem::path(requireText(v, "--data-dir needs a folder name"));
     }},
    {"--config", true,
     [](AppOptions& o, std::string_view v) {
         o.config = std::filesystem::path(requireText(v, "--config needs a file name"));
     }},
    {"--autoplay", false, [](AppOptions& o, std::string_view) { o.autoplay = true; }},
    {"--seconds", true, [](AppOptions& o, std::string_view v) { o.seconds = parseSeconds(v); }},
    {"--offline", false, [](AppOptions& o, std::string_view) { o.offline = true; }},
    {"--online", true,
     [](AppOptions& o, std::string_view v) {
         const std::string url(requireText(v, "--online needs the server's address"));
         if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
             throw UsageError("--online: expected an address such as http://127.0.0.1:8080, got '" +
                              url + "'");
         }
         o.online = url;
     }},
    {"--check-invariants", false,
     [](AppOptions& o, std::string_view) { o.checkInvariants = true; }},
    {"--soak", false, [](AppOptions& o, std::string_view) { o.soak = true; }},
    {"--replay", true,
     [](AppOptions& o, std::string_view v) {
         o.replay = std::filesystem::path(requireText(v, "--replay needs a replay file"));
     }},
    {"--ghost", true,
     [](AppOptions& o, std::string_view v) {
         o.ghost = std::filesystem::path(requireText(v, "--ghost needs a replay file"));
     }},
    {"--verify", true,
     [](AppOptions& o, std::string_view v) {
         o.verify = std::filesystem::path(requireText(v, "--verify needs a replay file"));
     }},
    {"--help", false, [](AppOptions& o, std::string_view) { o.help = true; }},
    {"-h", false, [](AppOptions& o, std::string_view) { o.help = true; }},
    {"--version", false, [](AppOptions& o, std::string_view) { o.version = true; }},
};

struct SplitArgument {
    std::string_view name;
    // Being optional keeps `--seed=`, an empty value, apart from `--seed`, where the value is the
    // next argument.
    std::optional<std::string_view> inlineValue; // from `--name=value`
};

SplitArgument splitInlineValue(std::string_view arg) {
    if (arg.starts_with("--")) {
        // Only the first `=` splits, so a value may hold more of them: `--replay=a?run=1` gives
        // the name `--replay` and the value `a?run=1`. Arguments without the double dash stay
        // whole, so `-h=1` is an unknown option.
        if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
            return {arg.substr(0, eq), arg.substr(eq + 1)};
        }
    }
    return {arg, std::nullopt};
}

// The reference points into the static table, so it stays valid. When nothing matches, the leading
// dash only decides the wording: `-x` is an unknown option, `x` an unexpected argument.
const OptionRule& findRule(std::string_view name) {
    for (const OptionRule& rule : optionRules) {
        if (rule.name == name) {
            return rule;
        }
    }
    if (name.starts_with("-")) {
        throw UsageError("unknown option '" + std::string(name) + "'");
    }
    throw UsageError("unexpected argument '" + std::string(name) + "'");
}

// Options that make no sense together, and what one option implies for another.
void checkCombinations(AppOptions& options) {
    // A script decides its own length, and options.seconds is read by the built-in run alone.
    if (options.script && options.seconds) {
        throw UsageError("--seconds sets the length of the built-in run; use `seconds S` in the "
                         "script instead of combining it with --script");
    }
    if (options.soak && options.script) {
        throw UsageError("--soak is a built-in run; it cannot be combined with --script");
    }
#if !ZELK_HAS_ONLINE
    if (options.online) {
        throw UsageError("--online: this build has no online client for the console (the "
                         "browser build's page takes its server from the settings' online.server)");
    }
#endif
    if (options.online && options.offline) {
        throw UsageError("--online and --offline contradict each other; give one of them");
    }
    if (options.replay || options.verify) {
        // With both options given this would name `--verify`, but the next test throws first with
        // a message that names the two.
        const char* which = options.verify ? "--verify" : "--replay";
        if (options.replay && options.verify) {
            throw UsageError("--replay and --verify each take one replay; give one of them");
        }
        // soak is tested by itself because the autoplay it implies is not set until the end of
        // this function.
        if (options.script || options.autoplay || options.seconds || options.soak) {
            throw UsageError(std::string(which) +
                             " plays a recorded run; it cannot be combined with --script, "
                             "--autoplay, --seconds or --soak");
        }
        // The track comes from the seed recorded in the replay, so another one could only
        // contradict it.
        if (options.seed) {
            throw UsageError(std::string(which) + " uses the replay's own seed; drop --seed");
        }
    }
    // Comes after the checks, so the messages above speak only of options the user really gave. A
    // script has been ruled out by now, so with autoplay set checksInvariants() is true: `--soak`
    // alone turns the invariant checks on.
    if (options.soak) {
        options.autoplay = true;
    }
}

} // namespace

// Options take effect as they are read, so a bad value is reported before any later argument is
// looked at. The views in `args` need to live only until this returns, since the options keep
// copies.
AppOptions parseCommandLine(std::span<const std::string_view> args) {
    AppOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const SplitArgument arg = splitInlineValue(args[i]);
        const OptionRule& rule = findRule(arg.name);
        std::string_view value;
        if (rule.takesValue && arg.inlineValue) {
            value = *arg.inlineValue;
        } else if (rule.takesValue) {
            if (i + 1 >= args.size()) {
                throw UsageError(std::string(arg.name) + " needs a value");
            }
            // The next argument is taken as the value whatever it looks like, and the extra step
            // of `i` keeps it from being read as an option. That is how `--script -` works, and
            // why `--seed --offline` is reported as a bad seed.
            value = args[++i];
        } else if (arg.inlineValue) {
            // An inline value is refused even when empty, so `--offline=` fails just as
            // `--offline=1` does.
            throw UsageError(std::string(arg.name) + " takes no value");
        }
        rule.apply(options, value);
    }
    checkCombinations(options);
    return options;
}

std::string usageText() {
    // The raw string is printed exactly as laid out here, line breaks included. Its numbers are
    // typed in, so the default of 60 seconds has to be kept equal to defaultRunSeconds.
    return R"(usage: zelk-drift [options]

  --headless        no window: the game runs in the console
  --script FILE     run console commands from FILE (- reads standard input), then exit
  --seed N          seed of the game's random numbers (default: from the clock, printed)
  --data-dir DIR    folder of the save database (default: $XDG_DATA_HOME/zelk-drift,
                    or ~/.local/share/zelk-drift)
  --config FILE     deployment settings (default: zelk-drift.toml in a build tree's config/,
                    else in /etc/zelk-drift/, else in ../share/zelk-drift/ beside the program)
  --autoplay        the built-in player plays the run
  --seconds S       headless without a script: press start, run S seconds of game time,
                    print the run summary as JSON (default 60)
  --offline         game services never sign in
  --online URL      game services on the leaderboard server at URL
  --check-invariants  after every fixed step, check what must always hold (one heading,
                    energy in range, finite placements, track length, time scale, pool sizes,
                    coin balance, saves); the first violation stops with exit code 1 and is
                    printed with its frame. Always on in the built-in autoplay run
  --soak            with the built-in autoplay run: restart after every game over until S
                    seconds of game time are played (implies --autoplay); the summary adds
                    runs, pool sizes and memory
  --replay FILE     re-simulate a replay: headless, print the run summary and the state
                    hash; in the window, show it at the speed of play (any press ends it).
                    FILE may be a shared run's link (PAGE?run=ID&server=URL): the run is
                    fetched from that server and checked as --verify does first
  --ghost FILE      race this replay: on its track (its seed), its cube slides beside yours
  --verify FILE     re-simulate a replay headless and print one JSON line: verified,
                    score, level, coins, gameSeconds, seed (exit code 3 when it is rejected)
  --help            this text
  --version         the version

Exit codes: 0 success; 2 bad arguments, script or settings (the message names the file,
the line and the problem); 3 a replay that is damaged, of another simulation version or
impossible, or does not verify; 1 any other failure.
)";
}

} // namespace zelk
