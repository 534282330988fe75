#pragma once
// The two ways a launch runs once the settings, the data folder and the seed are known:
// headless (the console with scripted services) and in a window (desktop services; interactive
// play, or a script or the built-in run through the window's frame driver).

#include <cstdint>
#include <filesystem>

namespace zelk::replay {
struct Replay;
}

namespace zelk {

class ScriptSource;
struct AppIo;
struct AppOptions;
struct Settings;

struct LaunchBasics {
    const AppOptions& options;
    const Settings& settings;
    std::filesystem::path dataFolder;
    std::uint64_t seed;
    ScriptSource* script;        // the opened --script, or null
    const replay::Replay* ghost; // the --ghost replay, or null
};

int runHeadless(const LaunchBasics& launch, AppIo io);

// False when this build has no window front end.
bool windowAvailable();
int runWindowed(const LaunchBasics& launch, AppIo io);
// `--replay FILE` in the window: the recorded run at the speed of play; any press ends it.
int runWindowedReplay(const AppOptions& options, const Settings& settings, AppIo io);

} // namespace zelk
