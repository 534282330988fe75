#pragma once
// Records every run of a launch as a replay: each scene load starts a recording (its seed and
// what the scene is about to read from the saves), every frame adds its length and inputs, and
// the game over ends the run and hands it to the shelf. Attached to the world for the launch.
//
// Its memory is bounded however long a scene lasts: frame lengths are kept as the file's tokens
// (nothing a frame at a steady rate, about a byte at worst), nothing is kept after the game
// over, and a scene that outgrows what a replay may hold (ReplayFormat.h) stops being recorded
// (logged) rather than give a replay no reader takes. A replay handed to the shelf has been
// read back once: the game never keeps one it cannot read.

#include "engine/InputObserver.h"
#include "replay/FrameLengths.h"
#include "replay/Replay.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {
class World;
}

namespace zelk {
struct GameContext;
class PlayerController;
class PlatformManager;
} // namespace zelk

namespace zelk::replay {

// Where finished runs go; the launch's saves keep the best, the last and each day's best.
class ReplayShelf {
public:
    virtual ~ReplayShelf() = default;
    // `dailyDay`: the day (YYYYMMDD) when the run was that day's daily run, else 0.
    // `builtInPlayer`: the game's built-in player pressed in the run (its replay says so too).
    virtual void runEnded(const std::vector<std::uint8_t>& encoded, const RunResult& result,
                          std::int32_t dailyDay, bool builtInPlayer) = 0;
    // A shelf that keeps runs in the background: settle before a scene load (the new scene may
    // read what was kept), pass on its notes to the log once a frame.
    virtual void settle() {}
    virtual void passOnNotes() {}
};

class RunRecorder final : public engine::InputObserver {
public:
    // `context` gives the stores the scene reads; `shelf` may be null (nothing kept).
    RunRecorder(engine::World& world, const GameContext& context, ReplayShelf* shelf);
    ~RunRecorder() override;
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // Frames in the scene's recording (up to its game over, once that has come).
    std::size_t currentFrames() const { return frames_.frames(); }
    // Bytes the scene's recording holds, for the memory figures.
    std::size_t recordedBytes() const;
    // The last run of this launch that ended in a game over, else the run so far.
    std::vector<std::uint8_t> lastFinishedOrSoFar() const;

    // The game's built-in player pressed the hold control: the scene's run is marked as its.
    void builtInPlayerPressed();

    void sceneLoading() override;
    void frameStarting(std::int64_t micros, const engine::Input& input) override;
    void uiOperation(const engine::UiOperation& operation) override;
    void appPaused(bool paused) override;
    void frameEnded() override;

private:
    std::uint32_t actionIndex(std::string_view action);
    std::uint32_t frameIndex() const;
    // Whether the scene's recording still takes `events` more events; if not, it stops.
    bool roomFor(std::size_t events, std::size_t touches);
    void stopRecording(const char* why);

    engine::World& world_;
    const GameContext& context_;
    ReplayShelf* shelf_;
    Replay current_; // everything but the frame lengths
    FrameLengthTokens frames_;
    bool ended_ = false;     // the run has ended in a game over
    bool recording_ = false; // a scene is being recorded (false too once it outgrew a replay)
    bool lookedForPlayer_ = false;
    const PlayerController* player_ = nullptr;
    const PlatformManager* generator_ = nullptr;
    std::vector<std::uint8_t> lastFinished_;
};

} // namespace zelk::replay
