#include "app/BrowserLaunch.h"

#if defined(__EMSCRIPTEN__) && defined(ZELK_HAS_WINDOW)

#include "app/App.h"
#include "app/CommandLine.h"
#include "app/Launches.h"
#include "checks/RunChecks.h"
#include "config/ExitCodes.h"
#include "config/Settings.h"
#include "console/dumps/RunDumps.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "frontend/sdl/BrowserFrameLoop.h"
#include "frontend/sdl/WindowApp.h"
#include "frontend/sdl/system/PageServices.h"
#include "frontend/sdl/system/SdlDesktopHooks.h"
#include "platform/services/DesktopServices.h"
#include "platform/stores/ReplayFiles.h"
#include "platform/stores/SaveStores.h"
#include "sim/LaunchScene.h"

#include <emscripten/emscripten.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>

namespace zelk {

namespace {

// The world the page plays, for the page's read-only state query below (JavaScript can name
// no C++ object).
engine::World* pageWorld = nullptr;

// The same wiring as a window launch on the desktop, owned by one object that the page keeps.
class BrowserGame {
public:
    BrowserGame(const LaunchBasics& launch, std::unique_ptr<window::MixerAudioDevice> audio)
        : settings_(launch.settings), audio_(std::move(audio)),
          world_(engine::WorldOptions{.seed = launch.seed, .audio = audio_.get()}),
          stores_(launch.dataFolder, settings_, world_.log()),
          replays_(launch.dataFolder, world_.log()),
          services_(world_, stores_.database(), settings_, clipboard_, launcher_,
                    launch.options.offline),
          checks_(world_, launch.options.checksInvariants()), page_(services_.share),
          scene_(world_, settings_, stores_, services_, &replays_, checks_, page_) {}

    bool start(std::string& error) {
        window::WindowOptions options;
        options.fontPath = settings_.fontPath;
        options.audio = audio_.get();
        if (!window::startBrowserFrameLoop(world_, options, error)) {
            return false;
        }
        pageWorld = &world_;
        return true;
    }

private:
    Settings settings_; // a copy: the launch's own is gone once main returns
    std::unique_ptr<window::MixerAudioDevice> audio_;
    engine::World world_;
    SaveStores stores_;
    // The runs' replays, in the saves' folder: the page keeps them in IndexedDB with the rest.
    platform::ReplayFiles replays_;
    window::SdlClipboard clipboard_;
    window::SdlUrlLauncher launcher_;
    platform::DesktopServices services_;
    RunChecks checks_;
    window::PageServices page_; // the page's share and haptics, over the desktop's
    LaunchScene scene_;
};

} // namespace

int runInBrowser(const LaunchBasics& launch, AppIo io) {
    std::string warning;
    auto audio = window::openWindowAudio(warning); // before the world: sources bind it
    if (!warning.empty()) {
        io.err << "zelk-drift: " << warning << '\n';
    }
    // Never destroyed: the page's frames run on it until the tab closes.
    auto* game = new BrowserGame(launch, std::move(audio));
    std::string error;
    if (!game->start(error)) {
        io.err << "zelk-drift: " << error << '\n';
        delete game;
        return exit_code::failure;
    }
    return exit_code::success;
}

} // namespace zelk

// The console's `dump player` and `dump run` of the page's game, one line of JSON, and
// "button ACTION" (true when a button with that click action is shown and clickable) and
// "texts" (a JSON array of every text on the screen, in drawing order), for the page's tests and
// for bug reports: Module.ccall('zelk_page_dump', 'string', ['string'],
// ['player']). Empty before the game runs or for any other name. Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zelk_page_dump(const char* what) {
    static std::string text;
    text.clear();
    const std::string_view name = what ? what : "";
    if (zelk::pageWorld && name == "player") {
        text = zelk::dumps::dumpPlayer(*zelk::pageWorld).dump();
    } else if (zelk::pageWorld && name == "run") {
        text = zelk::dumps::dumpRun(*zelk::pageWorld).dump();
    } else if (zelk::pageWorld && name.starts_with("button ")) {
        const std::string action(name.substr(7));
        text = zelk::pageWorld->ui().findShownButton(action) ? "true" : "false";
    } else if (zelk::pageWorld && name == "texts") {
        nlohmann::json shown = nlohmann::json::array();
        for (const engine::UiElement* element : zelk::pageWorld->ui().drawList()) {
            if (!element->text.empty()) {
                shown.push_back(element->text);
            }
        }
        text = shown.dump();
    }
    return text.c_str();
}

#endif
