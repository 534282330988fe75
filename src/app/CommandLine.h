#pragma once
// The command line of zelk-drift: what each option means, and the checks that turn a bad
// option into a clear message (exit code 2) before anything is opened.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zelk {

struct AppOptions {
    bool headless = false;
    std::optional<std::string> script; // a file, or "-" for standard input
    std::optional<std::uint64_t> seed; // none: chosen from the clock and printed
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> config;
    bool autoplay = false;
    std::optional<double> seconds; // length of the built-in run, in seconds of game time
    bool offline = false;
    std::optional<std::string> online; // the leaderboard server's address, over the settings'
    bool checkInvariants = false;      // always on in the built-in autoplay run
    bool soak = false;                 // the built-in autoplay run restarts after every game over
    std::optional<std::filesystem::path> replay; // re-simulate (headless) or show this replay
    std::optional<std::filesystem::path> verify; // re-simulate this replay, print the result
    std::optional<std::filesystem::path> ghost;  // a replay raced as a ghost on its own track
    bool help = false;
    bool version = false;

    // The invariant checks run when asked for and in the built-in autoplay run.
    bool checksInvariants() const { return checkInvariants || (autoplay && !script); }
};

// A bad command line; the message names the option and what was expected.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `args` excludes the program name. Throws UsageError.
AppOptions parseCommandLine(std::span<const std::string_view> args);

std::string usageText();

} // namespace zelk
