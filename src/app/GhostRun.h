#pragma once
// The ghost beside the cube: another run of the same track, re-simulated in a world of its own
// and kept level with the game's run (the same game time since each pressed start). Which run:
// a replay given with --ghost (or an all-time board's run raced) when its seed is the scene's,
// else, in a daily run with the ghost switched on, the board's run chosen for that day or the
// day's best daily run kept with the saves. It reads the game's world and never writes to it.

#include "frontend/GhostView.h"
#include "replay/Replay.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace zelk {

class PlayerController;
struct DailyRunState;
struct Settings;

class GhostRun final : public GhostView {
public:
    // `settings` and `daily` (may be null) must outlive it; `dailyBest` is the file of the day's
    // best daily run (may not exist); `given` a replay from --ghost.
    GhostRun(const Settings& settings, const DailyRunState* daily, std::filesystem::path dailyBest,
             std::optional<replay::Replay> given);
    ~GhostRun() override;

    // Races `recorded` from now on, on its own track: chosen again at once on the start screen,
    // from the next scene load during a run (catching up with a run long under way would stall
    // a frame).
    void race(replay::Replay recorded);
    // Races `recorded` in the daily runs of its seed in place of the player's own best of the
    // day (nothing: that best again); chosen again as race() is.
    void raceInDaily(std::optional<replay::Replay> recorded);

    void follow(engine::World& world) override;
    bool pose(engine::Vec3& position) const override;

private:
    struct Run;
    void choose(engine::World& world);
    // A run of the scene the ghost last followed is under way.
    bool runUnderWay() const;
    // Chooses again at the next follow, unless a run is under way.
    void chooseAgainSoon();

    const Settings& settings_;
    const DailyRunState* daily_;
    std::filesystem::path dailyBest_;
    std::optional<replay::Replay> given_;
    std::optional<replay::Replay> inDaily_;
    std::unique_ptr<Run> run_;
    std::int64_t sceneLoads_ = -1;
    const PlayerController* player_ = nullptr;
    const engine::World* world_ = nullptr; // the world last followed
};

} // namespace zelk
