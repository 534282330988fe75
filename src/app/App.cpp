#include "app/App.h"

#include "app/ClockSeed.h"
#include "app/CommandLine.h"
#include "app/Launches.h"
#include "app/ReplayLaunch.h"
#include "app/ScriptSource.h"
#include "app/SharedRunDownload.h"
#include "config/ExitCodes.h"
#include "platform/DataFolder.h"
#include "platform/DataFolderLock.h"
#include "platform/stores/ReplayFiles.h"
#include "replay/ReplayFormat.h"
#include "sim/SettingsLoader.h"
#include "sim/VerifyReplay.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <ostream>

namespace zelk {

namespace {

#ifdef __EMSCRIPTEN__
constexpr bool onPage = true; // the browser build's window is the page's
#else
constexpr bool onPage = false;
#endif

// Reads what every front end needs, then hands the launch to one of them.
class Launch {
public:
    Launch(const AppOptions& options, AppIo io) : options_(options), io_(io) {}

    int run() {
        const Settings settings = SettingsLoader::load(
            options_.config ? *options_.config : SettingsLoader::defaultPath());
        if (options_.replay) {
            // A shared run's link in place of a file: its run, fetched and checked.
            if (const auto target = parseRunLink(options_.replay->string())) {
                sharedRunFolder_.emplace();
                const SharedRunFile got =
                    downloadSharedRun(*target, settings, sharedRunFolder_->path());
                if (got.file.empty()) {
                    io_.err << "zelk-drift: " << options_.replay->string() << ": " << got.problem
                            << '\n';
                    return got.exitCode;
                }
                options_.replay = got.file;
            }
        }
        if (options_.verify || (options_.replay && (options_.headless || !windowAvailable()))) {
            return runReplayHeadless(options_, settings, io_);
        }
        if (options_.replay) {
            const int watched = runWindowedReplay(options_, settings, io_);
            // On the page a shared run that cannot be played is told there (PageWatch.h), and
            // the game starts as it would without it.
            if (!onPage || watched != exit_code::badReplay) {
                return watched;
            }
            options_.replay.reset();
        }
        if (options_.ghost) {
            // Re-simulated whole first, as --verify does: a ghost that does not give its own
            // result, or would take more steps than its frames allow, is refused here.
            std::string problem;
            try {
                const std::vector<std::uint8_t> bytes = platform::readReplayFile(*options_.ghost);
                const Verification checked = verifyReplay(bytes, settings);
                if (checked.verified) {
                    ghost_ = replay::decodeReplay(bytes);
                } else {
                    problem = checked.reason;
                }
            } catch (const replay::ReplayError& e) {
                problem = e.what();
            }
            if (!problem.empty()) {
                io_.err << "zelk-drift: " << options_.ghost->string() << ": " << problem << '\n';
                return exit_code::badReplay;
            }
        }
        // A script that cannot be read stops the launch before the saves are opened.
        std::optional<ScriptSource> script;
        if (options_.script) {
            script.emplace(*options_.script, io_.in);
        }
        const std::filesystem::path folder = openDataFolder();
        // Held until the launch returns: a second copy on the same folder stops here.
        const platform::DataFolderLock lock(folder);
        if (!lock.problem().empty()) {
            io_.err << "zelk-drift: " << lock.problem()
                    << "; another copy of the game could change the saves at the same time\n";
        }
        const LaunchBasics launch{options_,
                                  settings,
                                  folder,
                                  chooseSeed(),
                                  script ? &*script : nullptr,
                                  ghost_ ? &*ghost_ : nullptr};
        if (!options_.headless) {
            if (windowAvailable()) {
                return runWindowed(launch, io_);
            }
            io_.err << "zelk-drift: this build has no window; running headless (see --help)\n";
        }
        return runHeadless(launch, io_);
    }

private:
    // A folder given with --data-dir that cannot be used is a bad argument; the default one
    // failing is the machine's problem. A script without --data-dir never touches the player's
    // saves: it gets a fresh folder of its own, removed when the launch ends.
    std::filesystem::path openDataFolder() {
        if (options_.script && !options_.dataDir) {
            temporaryFolder_.emplace();
            io_.err << "zelk-drift: no --data-dir: this script uses a fresh temporary store, "
                       "removed at exit\n";
            // The owner is a member, so it outlives the lock in run(): the lock is released before
            // the folder is removed.
            return temporaryFolder_->path();
        }
        try {
            return platform::prepareDataFolder(options_.dataDir);
        } catch (const platform::DataFolderError& error) {
            // Changing the type changes the exit code: runApp answers UsageError with badInput,
            // but DataFolderError with failure.
            if (options_.dataDir) {
                throw UsageError(std::string("--data-dir: ") + error.what());
            }
            throw;
        }
    }

    // An explicit seed wins even over the ghost's. Only a seed taken from the clock is printed,
    // since nothing else would tell the user which one was used.
    std::uint64_t chooseSeed() {
        if (options_.seed) {
            return *options_.seed;
        }
        if (ghost_) {
            return ghost_->seed; // the ghost's track
        }
        const std::uint64_t seed = clockSeed();
        io_.err << "seed " << seed << '\n';
        return seed;
    }

    AppOptions options_;
    AppIo io_;
    std::optional<replay::Replay> ghost_;
    std::optional<platform::TemporaryDataFolder> temporaryFolder_;
    std::optional<platform::TemporaryDataFolder> sharedRunFolder_; // a --replay LINK's run
};

} // namespace

int runApp(std::span<const std::string_view> args, AppIo io) {
    try {
        const AppOptions options = parseCommandLine(args);
        if (options.help) {
            io.out << usageText();
            return exit_code::success;
        }
        if (options.version) {
            io.out << "zelk-drift " << ZELK_VERSION << '\n';
            return exit_code::success;
        }
        return Launch(options, io).run();
    } catch (const UsageError& error) {
        io.err << "zelk-drift: " << error.what() << " (see --help)\n";
        return exit_code::badInput;
    } catch (const ScriptOpenError& error) {
        io.err << error.what() << '\n';
        return exit_code::badInput;
    } catch (const SettingsError& error) {
        io.err << error.what() << '\n';
        return exit_code::badInput;
    } catch (const platform::SavesInUseError& error) {
        io.err << "zelk-drift: " << error.what() << '\n';
        return exit_code::failure;
    } catch (const platform::DataFolderError& error) {
        io.err << "zelk-drift: " << error.what() << '\n';
        return exit_code::failure;
    } catch (const std::exception& error) {
        // This handler has to stay last, because it would also take any exception above that
        // derives from std::exception, and with it that type's exit code.
        io.err << "zelk-drift: error: " << error.what() << '\n';
        return exit_code::failure;
    }
}

} // namespace zelk
