#pragma once
// Namespace zelk::console: the script reader, the console and its own commands, the headless
// frame driver (this folder). The other folders of the headless front end each have their own:
// zelk::dumps, zelk::autoplay, zelk::checks, zelk::services.
//
// The script console: runs the game frame by frame from a script and prints its state as JSON,
// one line per dump on the output stream. Headless runs, tests, benchmarks and bug reports all
// drive the game through it; with a window it drives the windowed frame driver the same way.
//
// Commands come from a table that any subsystem extends:
//
//   console.addCommand("ads ready", {ArgRule::choice("STATE", {"on", "off"})}, "...",
//                      [&](const CommandArgs& args) { ads.setReady(args.word(0) == "on"); });
//   console.addDump("ads", [&] { return adsJson(); });          // `dump ads`
//   console.addHashPart("player", [&] { return playerJson(); }); // part of `dump hash`
//   console.addBeforeFrame([&] { autoplay.beforeFrame(); });    // before every frame it runs
//
// Arguments are checked by the script reader before a command runs. A handler that cannot do
// what was asked throws CommandError: the script stops at that line with exit code 2, after
// the commands before it took effect. Every store write commits as it happens, so stopping
// early loses nothing.

#include "console/ScriptReader.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class World;
}

namespace zelk {
class FrameDriver;
struct GameContext;
} // namespace zelk

namespace zelk::console {

// A command that cannot do what its line asks (no such button, no stores, ...).
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The checked arguments of one command line, by position.
class CommandArgs {
public:
    explicit CommandArgs(const std::vector<ArgValue>& values) : values_(values) {}
    std::size_t size() const { return values_.size(); }
    std::int64_t integer(std::size_t i) const { return std::get<std::int64_t>(values_.at(i)); }
    double real(std::size_t i) const { return std::get<double>(values_.at(i)); }
    const std::string& word(std::size_t i) const { return std::get<std::string>(values_.at(i)); }

private:
    const std::vector<ArgValue>& values_;
};

class Console {
public:
    using Handler = std::function<void(const CommandArgs&)>;
    using JsonSource = std::function<nlohmann::json()>;

    static constexpr float defaultFrameLength = 1.0f / 60.0f;

    Console(engine::World& world, GameContext& context, FrameDriver& driver, std::ostream& out);
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Registration. Names are one word, or two for a family ("pref get"); a name registered
    // twice is a programming error and throws std::logic_error.
    void addCommand(std::string name, std::vector<ArgRule> args, std::string help, Handler handler);
    void addDump(std::string what, JsonSource source);
    void addHashPart(std::string name, JsonSource source);
    void addBeforeFrame(std::function<void()> hook);

    const CommandTable& commands() const { return table_; }

    // Reads and runs `script` line by line (so `--script -` is interactive) until its end,
    // `quit` or a closed window. Returns the exit code: 0, or 2 after printing
    // "NAME:LINE: problem" on `err` for a bad line. Other failures propagate as exceptions.
    int run(std::istream& script, std::string_view name, std::ostream& err);
    // Runs one checked command; throws CommandError.
    void execute(const ParsedCommand& command);

    // For handlers.
    engine::World& world() { return world_; }
    GameContext& context() { return context_; }
    FrameDriver& driver() { return driver_; }
    void print(const nlohmann::json& value);
    void printText(std::string_view text);
    void runFrames(std::int64_t count);
    // Frames of the current length until `realSeconds` have passed (the last one may overrun).
    void runFor(double realSeconds);
    float frameLength() const { return frameLength_; }
    void setFrameLength(float seconds) { frameLength_ = seconds; }
    void requestQuit() { quit_ = true; }
    const std::vector<std::pair<std::string, JsonSource>>& hashParts() const { return hashParts_; }

private:
    engine::World& world_;
    GameContext& context_;
    FrameDriver& driver_;
    std::ostream& out_;
    CommandTable table_;
    std::vector<Handler> handlers_;
    std::size_t dumpCommand_ = 0;
    std::vector<std::pair<std::string, JsonSource>> dumps_;
    std::vector<std::pair<std::string, JsonSource>> hashParts_;
    std::vector<std::function<void()>> beforeFrame_;
    float frameLength_ = defaultFrameLength;
    bool quit_ = false;
};

// The most frames one `frames` or `seconds` command runs.
inline constexpr std::int64_t maxFramesPerCommand = 1'000'000'000;
// The frame lengths a script may set, in seconds: shorter ones would make `seconds` run
// nothing but frames, longer ones are no frame any platform shows.
inline constexpr double minFrameLength = 0.0001;
inline constexpr double maxFrameLength = 1;

// Frames needed for `seconds` of real time at `frameLength` each: the exact count when the
// ratio is whole up to float rounding (1 s at 1/60 is 60 frames, not 61), else rounded up.
// 0 for a length or time that is not above 0; saturates at the largest count it can hold.
std::int64_t framesFor(double seconds, float frameLength);

} // namespace zelk::console
