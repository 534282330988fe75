#pragma once
// Records every run of a launch as a replay: each scene load starts a recording (its seed and
// what the scene is about to read from the saves), every frame adds its length and inputs, and
// the game over ends the run and hands it to the shelf. Attached to the world for the launch.

#include "engine/InputObserver.h"
#include "replay/Replay.h"

#include <cstddef>
#include <cstdint>
#include <optional>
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
    virtual void runEnded(const std::vector<std::uint8_t>& encoded, const RunResult& result,
                          std::int32_t dailyDay) = 0;
};

class RunRecorder final : public engine::InputObserver {
public:
    // `context` gives the stores the scene reads; `shelf` may be null (nothing kept).
    RunRecorder(engine::World& world, const GameContext& context, ReplayShelf* shelf);
    ~RunRecorder() override;
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // The scene's recording as it stands (its run may have ended: then up to its end).
    const Replay& current() const { return current_; }
    std::size_t currentFrames() const;
    // The last run of this launch that ended in a game over, else the run so far.
    std::vector<std::uint8_t> lastFinishedOrSoFar() const;

    void sceneLoading() override;
    void frameStarting(std::int64_t micros, const engine::Input& input) override;
    void uiOperation(const engine::UiOperation& operation) override;
    void appPaused(bool paused) override;
    void frameEnded() override;

private:
    std::uint32_t actionIndex(std::string_view action);
    std::uint32_t frameIndex() const;

    engine::World& world_;
    const GameContext& context_;
    ReplayShelf* shelf_;
    Replay current_;
    std::optional<std::size_t> endFrame_; // frames in the run, once it has ended
    bool lookedForPlayer_ = false;
    const PlayerController* player_ = nullptr;
    const PlatformManager* generator_ = nullptr;
    std::vector<std::uint8_t> lastFinished_;
};

} // namespace zelk::replay
