#include "app/PageWatch.h"

#include "app/App.h"
#include "app/CommandLine.h"
#include "config/ExitCodes.h"
#include "config/Settings.h"
#include "platform/stores/ReplayFiles.h"
#include "replay/ReplayFormat.h"
#include "sim/ReplayWorld.h"
#include "sim/VerifyReplay.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <numeric>
#include <ostream>

#if defined(__EMSCRIPTEN__) && defined(ZELK_HAS_WINDOW)
#include "frontend/sdl/BrowserPlayback.h"
#include "frontend/sdl/GameWindow.h"

#include <emscripten/emscripten.h>
#include <memory>
#endif

namespace zelk {

// Keeps ASCII letters, digits, space, underscore, hyphen and full stop, up to 20 of them, and
// drops the rest without a substitute. It works byte by byte, so a multi-byte UTF-8 character
// vanishes whole: "Zoë <b>" becomes "Zo b". The result may be empty.
std::string shownDisplayName(const std::string& name) {
    std::string shown;
    for (const char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == ' ' || c == '_' || c == '-' || c == '.';
        if (allowed && shown.size() < 20) {
            shown += c;
        }
    }
    return shown;
}

#if defined(__EMSCRIPTEN__) && defined(ZELK_HAS_WINDOW)

namespace {

// clang-format off
// The display name the page read from the server (text only; empty when it could not).
EM_JS(char*, pageSharedRunName, (), {
    var run = Module.zelkSharedRun;
    var name = run && typeof run.name === 'string' ? run.name.slice(0, 64) : '';
    var size = lengthBytesUTF8(name) + 1;
    var text = _malloc(size);
    stringToUTF8(name, text, size);
    return text;
});
EM_JS(void, pageSharedRunRefused, (const char* reason), {
    Module.zelkPage.sharedRunRefused(UTF8ToString(reason));
});
EM_JS(void, pageSharedRunEnded, (const char* seed), {
    Module.zelkPage.sharedRunEnded(UTF8ToString(seed));
});
// clang-format on

constexpr std::uint64_t maxWatchedMicros = 3600ull * 1'000'000;

// The member order is the order of initialisation: the settings copy must exist before the world
// that is built on it, and the warning text before the audio call that fills it in.
struct PageWatch {
    PageWatch(const Settings& s, replay::Replay recorded, std::int32_t verifiedScore,
              std::string playerName)
        : settings(s), audio(window::openWindowAudio(warning)),
          run(settings, std::move(recorded), audio.get()), score(verifiedScore),
          name(std::move(playerName)) {}

    Settings settings; // a copy: the launch's own is gone once main returns
    std::string warning;
    std::unique_ptr<window::MixerAudioDevice> audio; // before the world: sources bind it
    ReplayWorld run;
    std::int32_t score;
    std::string name;
};

PageWatch* pageWatch = nullptr;

} // namespace

// Needs options.replay to be set, as it is dereferenced without a test. An empty `refusal` means
// that the run passed, so each failed check has to put a reason there.
int runPageWatch(const AppOptions& options, const Settings& settings, AppIo io) {
    std::string refusal;
    std::vector<std::uint8_t> bytes;
    Verification checked;
    try {
        bytes = platform::readReplayFile(*options.replay);
        const replay::Replay recorded = replay::decodeReplay(bytes);
        const std::uint64_t micros = std::accumulate(recorded.frameMicros.begin(),
                                                     recorded.frameMicros.end(), std::uint64_t{0});
        // Tested before verifyReplay() because verification plays the whole run. The sum of the
        // frame lengths is enough to tell, and the limit is 3,600,000,000 microseconds.
        if (micros > maxWatchedMicros) {
            // Re-simulating it would hold the page up for seconds; no server keeps such a run.
            refusal = "it is longer than an hour";
        } else if (checked = verifyReplay(bytes, settings); !checked.verified) {
            refusal = checked.reason;
        } else if (checked.builtInPlayer) {
            refusal = "the game's built-in player pressed in it";
        }
    } catch (const replay::ReplayError& e) {
        refusal = e.what();
    }
    if (!refusal.empty()) {
        io.err << "zelk-drift: the shared run: " << refusal << '\n';
        pageSharedRunRefused(("The run did not check: " + refusal + ".").c_str());
        return exit_code::badReplay;
    }
    // The page allocates this text with _malloc, so the caller owns it and releases it with free
    // once the filtered copy is made.
    char* fromPage = pageSharedRunName();
    const std::string name = shownDisplayName(fromPage);
    std::free(fromPage);

    // Never destroyed: the page's frames run on it until the tab goes to the game.
    auto* watch = new PageWatch(settings, replay::decodeReplay(bytes), checked.found.score, name);
    if (!watch->warning.empty()) {
        io.err << "zelk-drift: " << watch->warning << '\n';
    }
    ReplayWorld& run = watch->run;
    window::WindowOptions windowOptions;
    windowOptions.fontPath = watch->settings.fontPath;
    windowOptions.audio = watch->audio.get();
    // Each call plays one frame and returns its recorded length in seconds, so 16,667 microseconds
    // give 0.016667. The length is read before playFrame() moves the player on, and an empty
    // result tells the playback that the run is over.
    window::FrameSource frames = [&run]() -> std::optional<double> {
        if (run.player.done()) {
            return std::nullopt;
        }
        const double length = run.replay.frameMicros[run.player.frame()] / 1e6;
        run.player.playFrame();
        return length;
    };
    const std::string scoreText = std::to_string(watch->score);
    window::BrowserPlaybackText text;
    // With a score of 4200 this reads "REPLAY - SCORE 4200" without a name, and "REPLAY - player_1
    // - 4200" with one.
    text.label = "REPLAY - " + (name.empty() ? "SCORE " : name + " - ") + scoreText;
    text.endText = [scoreText] { return "SCORE " + scoreText + " - TAP TO PLAY THIS TRACK"; };
    // The smaller of the two fitting sizes, so that neither the label nor the end text overflows
    // when one replaces the other.
    text.fontSize = std::min(window::GameWindow::overlayFontSizeFor(text.label),
                             window::GameWindow::overlayFontSizeFor(text.endText()));
    // Handed over as text because a JavaScript number holds integers exactly only up to 2^53, and
    // a seed has 64 bits.
    const std::string seed = std::to_string(run.replay.seed);
    std::string error;
    if (!window::startBrowserPlayback(
            run.world, windowOptions, std::move(frames), std::move(text),
            [seed] { pageSharedRunEnded(seed.c_str()); }, error)) {
        io.err << "zelk-drift: " << error << '\n';
        return exit_code::failure;
    }
    // The playback runs on after this function returns, so the pointer is kept for
    // pageWatchDump().
    pageWatch = watch;
    return exit_code::success;
}

std::string pageWatchDump() {
    if (!pageWatch) {
        return nlohmann::json{{"state", "none"}}.dump();
    }
    // The state and label come from the playback itself, the other fields from the watched run.
    return nlohmann::json{{"state", window::browserPlaybackEnded() ? "ended" : "playing"},
                          {"label", window::browserPlaybackLabel()},
                          {"name", pageWatch->name},
                          {"score", pageWatch->score},
                          {"seed", std::to_string(pageWatch->run.replay.seed)}}
        .dump();
}

#else

int runPageWatch(const AppOptions&, const Settings&, AppIo) {
    return exit_code::failure;
}

std::string pageWatchDump() {
    return {};
}

#endif

} // namespace zelk
