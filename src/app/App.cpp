#include "app/App.h"

#include "app/BuiltInRun.h"
#include "app/ClockSeed.h"
#include "app/CommandLine.h"
#include "app/ExitCodes.h"
#include "app/HeadlessServices.h"
#include "app/SaveStores.h"
#include "app/ScriptSource.h"
#include "app/SettingsLoader.h"
#include "engine/World.h"
#include "frontend/headless/AroundDumps.h"
#include "frontend/headless/Autoplay.h"
#include "frontend/headless/AutoplayRun.h"
#include "frontend/headless/Console.h"
#include "frontend/headless/ConsoleCommands.h"
#include "frontend/headless/FrameDriver.h"
#include "frontend/headless/InvariantChecker.h"
#include "frontend/headless/InvariantFrameDriver.h"
#include "frontend/headless/InvariantStores.h"
#include "game/scene/GameContext.h"
#include "game/scene/GameScene.h"
#include "platform/DataFolder.h"

#include <exception>
#include <memory>
#include <ostream>
#include <sstream>

namespace zelk {

namespace {

// Everything one launch owns, in the order it is built (and the reverse of how it goes).
class Launch {
public:
    Launch(const AppOptions& options, AppIo io) : options_(options), io_(io) {}

    int run() {
        const Settings settings =
            SettingsLoader::load(options_.config.value_or(SettingsLoader::defaultPath()));
        const std::filesystem::path dataFolder = openDataFolder();
        const std::uint64_t seed = chooseSeed();

        // Declared in the order they depend on each other; the world's objects never call the
        // stores while being destroyed, so the stores may go first.
        engine::World world(engine::WorldOptions{.seed = seed});
        SaveStores stores(dataFolder, settings, world.log());
        HeadlessServices services(world);
        GameContext context;
        context.settings = &settings;
        stores.attach(context);
        services.attach(context);

        // The checker sees every fixed step, and every save goes through the checked store.
        const bool builtInAutoplay = options_.autoplay && !options_.script;
        InvariantChecker checker(world);
        CheckedEncryptedStore checkedStore(*context.encryptedStore, checker);
        if (options_.checkInvariants || builtInAutoplay) {
            context.encryptedStore = &checkedStore;
            checker.attach();
        }

        registerGameScene(world, context);
        world.loadScene(gameSceneName);

        HeadlessFrameDriver headlessDriver(world);
        InvariantFrameDriver driver(headlessDriver, checker);
        Console console(world, context, driver, io_.out);
        addAroundCommands(console, {services.gameServices, services.ads, services.notifications,
                                    services.links, services.clock});
        Autoplay autoplay(world);
        addRunCommands(console, autoplay);

        int code = exit_code::success;
        if (options_.script) {
            ScriptSource source(*options_.script, io_.in);
            code = console.run(source.stream(), source.name(), io_.err);
        } else if (builtInAutoplay) {
            const AutoplayRunOptions run{.gameSeconds =
                                             options_.seconds.value_or(defaultRunSeconds),
                                         .restartAfterGameOver = options_.soak};
            console.print(playAutoplayRun(console, autoplay, checker, checkedStore, run));
        } else {
            if (!options_.headless) {
                io_.err << "zelk-drift: this build has no window; playing the headless demo "
                           "(see --help)\n";
            }
            std::istringstream script(builtInRunScript(options_));
            code = console.run(script, "built-in run", io_.err);
            // The built-in run has no user input that could be wrong: a stop is a failure.
            code = code == exit_code::success ? code : exit_code::failure;
        }
        if (const auto& violation = checker.violation()) {
            io_.err << "zelk-drift: invariant violated at frame " << violation->frame
                    << " (fixed step " << violation->fixedStep << "): " << violation->what << '\n';
            return exit_code::failure;
        }
        return code;
    }

private:
    // A folder given with --data-dir that cannot be used is a bad argument; the default one
    // failing is the machine's problem.
    std::filesystem::path openDataFolder() {
        try {
            return platform::prepareDataFolder(options_.dataDir);
        } catch (const platform::DataFolderError& error) {
            if (options_.dataDir) {
                throw UsageError(std::string("--data-dir: ") + error.what());
            }
            throw;
        }
    }

    std::uint64_t chooseSeed() {
        if (options_.seed) {
            return *options_.seed;
        }
        const std::uint64_t seed = clockSeed();
        io_.err << "seed " << seed << '\n';
        return seed;
    }

    const AppOptions& options_;
    AppIo io_;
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
    } catch (const platform::DataFolderError& error) {
        io.err << "zelk-drift: " << error.what() << '\n';
        return exit_code::failure;
    } catch (const std::exception& error) {
        io.err << "zelk-drift: error: " << error.what() << '\n';
        return exit_code::failure;
    }
}

} // namespace zelk
