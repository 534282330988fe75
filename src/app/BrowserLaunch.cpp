#include "app/BrowserLaunch.h"

#if defined(__EMSCRIPTEN__) && defined(ZELK_HAS_WINDOW)

#include "app/App.h"
#include "app/BoardGhostChooser.h"
#include "app/CommandLine.h"
#include "app/GhostDownloads.h"
#include "app/GhostRun.h"
#include "app/LaunchParts.h"
#include "app/Launches.h"
#include "app/OnlineDump.h"
#include "app/OnlineSettings.h"
#include "app/PageWatch.h"
#include "config/ExitCodes.h"
#include "config/Settings.h"
#include "console/dumps/RunDumps.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "frontend/sdl/BrowserFrameLoop.h"
#include "frontend/sdl/WindowApp.h"
#include "frontend/sdl/system/PageServices.h"
#include "frontend/sdl/system/SdlDesktopHooks.h"
#include "game/daily/DailyRun.h"
#include "game/menus/RunShare.h"
#include "game/services/LocalClock.h"
#include "game/services/RunLink.h"
#include "online/AsyncOnlineServices.h"
#include "online/FetchTransport.h"
#include "platform/services/DesktopServices.h"

#include <cstdlib>
#include <emscripten/emscripten.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>

namespace zelk {

namespace {

// The world the page plays and its online client (null without a server), for the page's
// read-only state query below (JavaScript can name no C++ object).
engine::World* pageWorld = nullptr;
online::AsyncOnlineServices* pageOnline = nullptr;
// The daily run's state, its ghost and the board ghosts' chooser, for the "boardghost" query.
struct PageGhosts {
    const DailyRunState* daily = nullptr;
    const GhostRun* ghost = nullptr;
    const BoardGhostChooser* chooser = nullptr;
};
PageGhosts pageGhosts;

// With a leaderboard server in the settings (online.server), the page's own client over fetch
// takes the game-services slot; its boards are shown in the local profile's panel.
class PageOnline {
public:
    // `settings` (the page's own copy), `panel` and `page` must outlive this object.
    PageOnline(const LaunchBasics& launch, const Settings& settings, engine::World& world,
               SaveStores& stores, platform::DesktopServices& panel, window::PageServices& page) {
        const auto server = onlineServerOf(launch);
        if (!server) {
            return;
        }
        transport_.emplace(*server);
        const auto present = [&settings, &panel, &page](std::string title,
                                                        std::vector<online::ScreenLine> lines,
                                                        std::optional<SharedRun> shareable) {
            std::function<void()> share;
            if (auto intent = shareable ? runShareIntent(settings, *shareable) : std::nullopt) {
                share = [&page, intent = *intent] { page.startShare(intent); };
            }
            std::vector<std::string> texts;
            for (online::ScreenLine& line : lines) {
                texts.push_back(std::move(line.text));
            }
            panel.gameServices.showScreen(std::move(title), std::move(texts), std::move(share));
        };
        client_.emplace(world.mainThread(), stores.encrypted(), *transport_,
                        onlineOptionsOf(launch, *server), present);
        pageOnline = &*client_;
    }
    // Where the boards' runs come from (null: no server).
    BoardRuns* boardRuns() { return client_ ? &*client_ : nullptr; }
    void attach(GameContext& context) {
        if (!client_) {
            return;
        }
        context.gameServices = &*client_;
        if (LocalClock* clock = context.clock) {
            client_->setDailySeedSource([clock] { return dailySeed(dayNumber(clock->now())); });
        }
    }

private:
    std::optional<online::FetchTransport> transport_;
    std::optional<online::AsyncOnlineServices> client_;
};

// clang-format off
// The page's own address (its origin and path, no query), where a shared run's link leads.
EM_JS(char*, pageOwnAddress, (), {
    var address = location.origin + location.pathname;
    var size = lengthBytesUTF8(address) + 1;
    var text = _malloc(size);
    stringToUTF8(address, text, size);
    return text;
});
// clang-format on

// The settings, with the links of shared runs leading back to this page wherever it is served.
Settings onThisPage(Settings settings) {
    char* address = pageOwnAddress();
    if (validWebAddress(address)) {
        settings.pageAddress = address;
    }
    std::free(address);
    return settings;
}

// The same wiring as a window launch on the desktop, owned by one object that the page keeps.
class BrowserGame {
public:
    BrowserGame(const LaunchBasics& launch, std::unique_ptr<window::MixerAudioDevice> audio,
                std::ostream& err)
        : settings_(onThisPage(launch.settings)), audio_(std::move(audio)),
          parts_(settings_, launch.dataFolder, launch.seed, launch.options.checksInvariants(),
                 audio_.get(), err),
          services_(parts_.world, parts_.stores.database(), settings_, clipboard_, launcher_,
                    launch.options.offline),
          page_(services_.share),
          online_(launch, settings_, parts_.world, parts_.stores, services_, page_),
          downloads_(settings_, parts_.replays),
          chooser_(parts_.world, online_.boardRuns(), downloads_) {
        LaunchScene& scene = parts_.startScene(services_, page_, online_, chooser_);
        ghost_.emplace(settings_, &scene.daily, parts_.replays.dailyPath(), std::nullopt);
        chooser_.raceWith(*ghost_);
        pageGhosts = {&scene.daily, &*ghost_, &chooser_};
    }

    bool start(std::string& error) {
        window::WindowOptions options;
        options.fontPath = settings_.fontPath;
        options.audio = audio_.get();
        options.ghost = &*ghost_;
        if (!window::startBrowserFrameLoop(parts_.world, options, error)) {
            return false;
        }
        pageWorld = &parts_.world;
        return true;
    }

private:
    Settings settings_; // a copy: the launch's own is gone once main returns
    std::unique_ptr<window::MixerAudioDevice> audio_;
    // The runs' replays are in the saves' folder: the page keeps them in IndexedDB with the rest.
    LaunchParts parts_;
    window::SdlClipboard clipboard_;
    window::SdlUrlLauncher launcher_;
    platform::DesktopServices services_;
    window::PageServices page_; // the page's share and haptics, over the desktop's
    PageOnline online_;
    // Board ghosts: from the server when there is one, else the copies kept with the saves.
    GhostDownloads downloads_;
    BoardGhostChooser chooser_;
    std::optional<GhostRun> ghost_; // once the scene holds the daily run's state
};

} // namespace

int runInBrowser(const LaunchBasics& launch, AppIo io) {
    std::string warning;
    auto audio = window::openWindowAudio(warning); // before the world: sources bind it
    if (!warning.empty()) {
        io.err << "zelk-drift: " << warning << '\n';
    }
    // Never destroyed: the page's frames run on it until the tab closes.
    auto* game = new BrowserGame(launch, std::move(audio), io.err);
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
// "texts" (a JSON array of every text on the screen, in drawing order), "watch" (a shared run's
// playback, PageWatch.h), "online" (what the leaderboard server last said to the page's online
// client, if it has one), "boardghost" (the daily run's chosen board ghost, as the console's
// `dump boardghost`, whether a ghost is shown, and how long its check took) and "press" (where the
// last press was placed in its frame, see pagePressDump), for the page's tests and for bug reports:
// Module.ccall('zelk_page_dump', 'string', ['string'],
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
    } else if (name == "watch") {
        text = zelk::pageWatchDump();
    } else if (name == "online" && zelk::pageOnline) {
        const zelk::online::AsyncOnlineServices& client = *zelk::pageOnline;
        text = nlohmann::json{{"playerId", client.playerId()},
                              {"idle", client.idle()},
                              {"submissions", client.submissions()},
                              {"errors", client.errors()},
                              {"board", zelk::boardJson(client.lastBoard())},
                              {"dailyBoard", zelk::boardJson(client.lastDailyBoard())},
                              {"sharedRun", zelk::sharedRunJson(client.sharedRun())}}
                   .dump();
    } else if (zelk::pageWorld && name == "boardghost" && zelk::pageGhosts.daily) {
        const zelk::PageGhosts& ghosts = zelk::pageGhosts;
        engine::Vec3 at;
        nlohmann::json state = zelk::boardGhostJson(*ghosts.daily, *zelk::pageWorld);
        state["shown"] = ghosts.ghost->pose(at);
        state["checkMilliseconds"] = ghosts.chooser->lastCheckMilliseconds();
        text = state.dump();
    } else if (name == "press") {
        text = zelk::window::pagePressDump();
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
