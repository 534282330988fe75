/*
 * Listens to a world as its input observer and turns each scene into a Replay. sceneLoading notes
 * the starting state and clears the last run; frames, touches, UI operations and pauses are then
 * added as they come. At the end of the frame in which the player is no longer alive, the run is
 * encoded, decoded again as a test and handed to the shelf. Two flags steer this: recording_ drops
 * when a run outgrows a replay, ended_ rises once it is over, and either state makes the callbacks
 * ignore further input.
 */
#include "replay/RunRecorder.h"

#include "engine/Log.h"
#include "engine/World.h"
#include "game/daily/DailyRun.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"
#include "game/run/PreferenceStores.h"
#include "game/scene/GameContext.h"
#include "game/track/PlatformManager.h"
#include "replay/ReplayFormat.h"
#include "replay/RunResultOf.h"
#include "replay/Versions.h"

namespace zelk::replay {

namespace {
// Room for over an hour of uneven frames and thousands of inputs before anything grows, so
// recording allocates nothing in steady play.
constexpr std::size_t reservedEvents = 8'192;
} // namespace

// Registers itself as the observer, so callbacks can arrive from here on; the world, the context
// and any shelf must outlive it.
RunRecorder::RunRecorder(engine::World& world, const GameContext& context, ReplayShelf* shelf)
    : world_(world), context_(context), shelf_(shelf) {
    frames_.reserve();
    current_.events.reserve(reservedEvents);
    current_.touches.reserve(reservedEvents);
    world_.setInputObserver(this);
}

RunRecorder::~RunRecorder() {
    // Another observer may have taken the place since, and clearing it unasked would cut that one
    // off.
    if (world_.inputObserver() == this) {
        world_.setInputObserver(nullptr);
    }
}

void RunRecorder::sceneLoading() {
    if (shelf_) {
        shelf_->settle(); // the scene about to load may read the runs kept so far
    }
    current_.simulationVersion = simulationVersion;
    current_.seed = world_.sceneSeed();
    const engine::Time& time = world_.time();
    // Aggregate initialisation goes by position, so this order must match the fields of
    // StartClocks.
    current_.clocks = {time.time,
                       time.unscaledTime,
                       time.fixedTime,
                       time.frameCount,
                       time.fixedStepCount,
                       time.timeScale,
                       world_.loadingAtFrameEnd()};
    // The vectors keep their capacity when cleared, so the room reserved in the constructor serves
    // later runs. lastFinished_ is left alone and outlives the scene change.
    frames_.clear();
    current_.events.clear();
    current_.touches.clear();
    current_.actions.clear();
    current_.claimed = {};
    current_.builtInPlayer = false;
    ended_ = false;
    recording_ = true;
    // The pointers may belong to the scene being replaced, so they are dropped and looked up again
    // at the end of the first frame.
    lookedForPlayer_ = false;
    player_ = nullptr;
    generator_ = nullptr;
    // The position in keys::All is the key index written to the file, so reordering that list
    // changes what stored replays mean.
    for (std::size_t k = 0; k < keys::All.size(); ++k) {
        const keys::KeyInfo& key = keys::All[k];
        SavedValue& saved = current_.saved[k];
        if (key.store == keys::Store::Plain && context_.plainStore) {
            saved.present = context_.plainStore->HasKey(key.name);
            saved.value = saved.present ? context_.plainStore->GetInt(key.name) : 0;
        } else if (key.store == keys::Store::Encrypted && context_.encryptedStore) {
            saved.present = context_.encryptedStore->HasKey(key.name);
            saved.value = saved.present ? context_.encryptedStore->GetInt(key.name) : 0;
        } else {
            saved = {};
        }
    }
}

void RunRecorder::builtInPlayerPressed() {
    if (!ended_) {
        current_.builtInPlayer = true;
    }
}

// The number of frames started, which is the index of the next one; the frame now running is one
// less.
std::uint32_t RunRecorder::frameIndex() const {
    return static_cast<std::uint32_t>(frames_.frames());
}

// Counts elements in use, not reserved room, and leaves out the action names.
std::size_t RunRecorder::recordedBytes() const {
    return frames_.bytes() + current_.events.size() * sizeof(ReplayEvent) +
           current_.touches.size() * sizeof(engine::Touch);
}

// Lasts until the next sceneLoading, which sets recording_ again.
void RunRecorder::stopRecording(const char* why) {
    recording_ = false;
    world_.log().write(std::string("this run is not recorded: its scene ") + why);
}

// Not a plain query: when the limit would be passed it ends the recording. It returns recording_,
// so it is also false if recording had stopped earlier.
bool RunRecorder::roomFor(std::size_t events, std::size_t touches) {
    if (current_.events.size() + events > maxEvents ||
        current_.touches.size() + touches > maxTouches) {
        stopRecording("has more inputs than a replay holds");
    }
    return recording_;
}

void RunRecorder::frameStarting(std::int64_t micros, const engine::Input& input) {
    // Done ahead of the recording test, so the shelf gets its turn even in runs that are not
    // recorded.
    if (shelf_) {
        shelf_->passOnNotes();
    }
    if (!recording_ || ended_) {
        return;
    }
    // Tested before the frame is appended, so the kept frames stay within what expandTokens and
    // decodeReplay accept.
    if (frames_.frames() + 1 > maxFrames ||
        frames_.totalMicros() + static_cast<std::uint64_t>(micros) > maxRecordedMicros) {
        stopRecording("lasted longer than a replay holds");
        return;
    }
    frames_.append(static_cast<std::uint32_t>(micros));
    if (input.touchCount() > 0 && roomFor(1, input.touchCount())) {
        // The frame was just appended, hence the minus one. The index is taken before the touches
        // are pushed and so points at the first of them.
        ReplayEvent event{frameIndex() - 1, ReplayEvent::Touches,
                          static_cast<std::uint32_t>(current_.touches.size()),
                          static_cast<std::uint8_t>(input.touchCount())};
        for (std::size_t t = 0; t < input.touchCount(); ++t) {
            current_.touches.push_back(input.touch(t));
        }
        current_.events.push_back(event);
    }
}

// A name seen before gets its old index, so the list grows with distinct names and not with
// clicks.
std::uint32_t RunRecorder::actionIndex(std::string_view action) {
    for (std::size_t i = 0; i < current_.actions.size(); ++i) {
        if (current_.actions[i] == action) {
            return static_cast<std::uint32_t>(i);
        }
    }
    current_.actions.emplace_back(action);
    return static_cast<std::uint32_t>(current_.actions.size() - 1);
}

void RunRecorder::uiOperation(const engine::UiOperation& operation) {
    // With no frame yet, the index below would wrap around. roomFor comes last because it can stop
    // the recording.
    if (frames_.frames() == 0 || !recording_ || ended_ || !roomFor(1, 0)) {
        return; // no frame is running (nothing to attach it to), or nothing is recorded
    }
    ReplayEvent event{frameIndex() - 1, ReplayEvent::Press};
    switch (operation.kind) {
    case engine::UiOperation::Press:
        event.kind = ReplayEvent::Press;
        event.step = operation.step;
        break;
    case engine::UiOperation::Release:
        event.kind = ReplayEvent::Release;
        event.step = operation.step;
        break;
    case engine::UiOperation::Click:
        event.kind = ReplayEvent::Click;
        event.index = actionIndex(operation.action);
        break;
    }
    current_.events.push_back(event);
}

// Uses the next frame's index without subtracting one: after frames 0 to 2, a pause is stored on
// frame 3, and playFrame applies it before that frame runs.
void RunRecorder::appPaused(bool paused) {
    if (!recording_ || ended_ || !roomFor(1, 0)) {
        return;
    }
    current_.events.push_back(
        {frameIndex(), paused ? ReplayEvent::AppPause : ReplayEvent::AppResume});
}

void RunRecorder::frameEnded() {
    if (ended_ || !recording_) {
        return;
    }
    if (!lookedForPlayer_) {
        lookedForPlayer_ = true;
        const engine::GameObject* p = world_.findWithTag(tags::Player);
        const engine::GameObject* g = world_.findWithTag(tags::PlatformManager);
        player_ = p ? p->behaviour<PlayerController>() : nullptr;
        generator_ = g ? g->behaviour<PlatformManager>() : nullptr;
    }
    // Without a player the run has no end to detect, so recording simply goes on.
    if (!player_ || player_->alive) {
        return;
    }
    // Set before encoding, so a replay that fails the test is not tried again every frame.
    ended_ = true;
    current_.claimed = runResultOf(world_, player_, generator_);
    std::vector<std::uint8_t> encoded = encodeReplay(current_, frames_);
    try {
        // The decoded replay is dropped; what counts is whether the reader throws.
        decodeReplay(encoded);
    } catch (const ReplayError& e) {
        world_.log().write(std::string("this run's replay is not kept: it does not read back (") +
                           e.what() + ")");
        // lastFinished_ still holds the previous good run, if there was one.
        return;
    }
    lastFinished_ = std::move(encoded);
    if (shelf_) {
        const DailyRunState* daily = context_.daily;
        // An active daily run is not enough: the scene's seed must also be the one for that day.
        // Otherwise the shelf is given day 0.
        const bool dailyRun = daily && daily->active && current_.seed == dailySeed(daily->day);
        shelf_->runEnded(lastFinished_, current_.claimed, dailyRun ? daily->day : 0,
                         current_.builtInPlayer);
    }
}

// An earlier finished run wins even while a new one is being recorded.
std::vector<std::uint8_t> RunRecorder::lastFinishedOrSoFar() const {
    if (!lastFinished_.empty()) {
        return lastFinished_;
    }
    // Works on a copy, because the result and the events are changed while the recording goes on.
    Replay soFar = current_;
    soFar.claimed = runResultOf(world_, player_, generator_);
    // An app pause waits for the frame after it, which has not come yet.
    while (!soFar.events.empty() && soFar.events.back().frame >= frames_.frames()) {
        soFar.events.pop_back();
    }
    return encodeReplay(soFar, frames_);
}

} // namespace zelk::replay
