#include "app/CommandLine.h"

#include "compat/FloatText.h"

#include <charconv>
#include <cmath>

namespace zelk {

namespace {

constexpr double maxSeconds = 10'000'000;

std::uint64_t parseSeed(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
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
    if (text.empty() || result.ec != std::errc{} || result.ptr != end || !std::isfinite(value) ||
        value < 0 || value > maxSeconds) {
        throw UsageError("--seconds: expected a number of seconds from 0 to 10000000, got '" +
                         std::string(text) + "'");
    }
    return value;
}

} // namespace

AppOptions parseCommandLine(std::span<const std::string_view> args) {
    AppOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::optional<std::string_view> inlineValue;
        if (arg.starts_with("--")) {
            if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
        }
        auto value = [&]() -> std::string_view {
            if (inlineValue) {
                return *inlineValue;
            }
            if (i + 1 >= args.size()) {
                throw UsageError(std::string(arg) + " needs a value");
            }
            return args[++i];
        };
        auto flag = [&](bool& target) {
            if (inlineValue) {
                throw UsageError(std::string(arg) + " takes no value");
            }
            target = true;
        };

        if (arg == "--headless") {
            flag(options.headless);
        } else if (arg == "--script") {
            const std::string_view path = value();
            if (path.empty()) {
                throw UsageError("--script needs a file name, or - for standard input");
            }
            options.script = std::string(path);
        } else if (arg == "--seed") {
            options.seed = parseSeed(value());
        } else if (arg == "--data-dir") {
            const std::string_view path = value();
            if (path.empty()) {
                throw UsageError("--data-dir needs a folder name");
            }
            options.dataDir = std::filesystem::path(path);
        } else if (arg == "--config") {
            const std::string_view path = value();
            if (path.empty()) {
                throw UsageError("--config needs a file name");
            }
            options.config = std::filesystem::path(path);
        } else if (arg == "--autoplay") {
            flag(options.autoplay);
        } else if (arg == "--seconds") {
            options.seconds = parseSeconds(value());
        } else if (arg == "--offline") {
            flag(options.offline);
        } else if (arg == "--check-invariants") {
            flag(options.checkInvariants);
        } else if (arg == "--soak") {
            flag(options.soak);
        } else if (arg == "--help" || arg == "-h") {
            flag(options.help);
        } else if (arg == "--version") {
            flag(options.version);
        } else if (arg.starts_with("-")) {
            throw UsageError("unknown option '" + std::string(arg) + "'");
        } else {
            throw UsageError("unexpected argument '" + std::string(arg) + "'");
        }
    }
    if (options.script && options.seconds) {
        throw UsageError("--seconds sets the length of the built-in run; use `seconds S` in the "
                         "script instead of combining it with --script");
    }
    if (options.soak && options.script) {
        throw UsageError("--soak is a built-in run; it cannot be combined with --script");
    }
    if (options.soak) {
        options.autoplay = true;
    }
    return options;
}

std::string usageText() {
    return R"(usage: zelk-drift [options]

  --headless        no window: the game runs in the console
  --script FILE     run console commands from FILE (- reads standard input), then exit
  --seed N          seed of the game's random numbers (default: from the clock, printed)
  --data-dir DIR    folder of the save database (default: $XDG_DATA_HOME/zelk-drift,
                    or ~/.local/share/zelk-drift)
  --config FILE     deployment settings (default: config/zelk-drift.toml)
  --autoplay        the built-in player plays the run
  --seconds S       headless without a script: press start, run S seconds of game time,
                    print the run summary as JSON (default 60)
  --offline         game services never sign in
  --check-invariants  after every fixed step, check what must always hold (one heading,
                    energy in range, finite placements, track length, time scale, pool sizes,
                    coin balance, saves); the first violation stops with exit code 1 and is
                    printed with its frame. Always on in the built-in autoplay run
  --soak            with the built-in autoplay run: restart after every game over until S
                    seconds of game time are played (implies --autoplay); the summary adds
                    runs, pool sizes and memory
  --help            this text
  --version         the version

Exit codes: 0 success; 2 bad arguments, script or settings (the message names the file,
the line and the problem); 1 any other failure.
)";
}

} // namespace zelk
