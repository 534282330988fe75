#pragma once
// Namespace zelk::autoplay (with src/autoplay: the autoplay run, the process memory figures).
//
// The built-in player: plays as a good player would, only through the hold control. It taps
// at the moment of a turn window that leaves the cube on the corner, taps as soon as a jump
// window opens, stops before spikes that would be up while the cube crosses them, and holds
// on charging platforms when the bar runs low. Called by the console before every frame; it
// reads the game's state to decide and queues presses and releases for that frame.

#include <cstdint>

namespace engine {
class GameObject;
class World;
} // namespace engine

namespace zelk {
class PlayerController;
class PlatformManager;
} // namespace zelk
namespace zelk::replay {
class RunRecorder;
}

namespace zelk::autoplay {

class Autoplay {
public:
    // `recorder`, when given, marks each run this player presses in as the built-in player's.
    explicit Autoplay(engine::World& world, replay::RunRecorder* recorder = nullptr);

    void setEnabled(bool enabled);
    // Advising, it decides as it would play but presses nothing: each decision to press is
    // counted (stats().presses) and the hold control is left alone. For comparing a run's
    // presses with the ones this player would have made in its place.
    void setAdvising(bool advising) { advising_ = advising; }
    void beforeFrame();

    // What the player has done so far (over every scene).
    struct Stats {
        int taps = 0;    // turns and jumps
        int presses = 0; // taps, stops and charges
    };
    const Stats& stats() const { return stats_; }
    // A press of its is held (advising: would be).
    bool holding() const { return hold_ != Hold::None; }

private:
    enum class Hold { None, Tap, Stop, Charge };

    void press(Hold why);
    void release();
    // Spikes within the distance decided on that the cube can still stop short of.
    struct SpikeOutlook {
        bool ahead = false;   // there are some
        bool safeToGo = true; // none of them is up while the cube would cross it
        bool mustStop() const { return ahead && !safeToGo; }
    };

    // `steps`: the fixed steps the coming frame will run.
    bool turnNow(const PlayerController& player, const PlatformManager& generator, int steps);
    SpikeOutlook spikeAhead(const PlayerController& player, const PlatformManager& generator,
                            int steps) const;
    // With a hold going: keeps it or lets go.
    void keepOrRelease(const PlayerController& player, const PlatformManager& generator, int steps);
    // With nothing held: taps for a jump or a turn, or holds to stop or to charge.
    void choosePress(const PlayerController& player, const PlatformManager& generator, int steps);
    void forgetRun();

    engine::World& world_;
    replay::RunRecorder* recorder_;
    std::int64_t sceneLoads_ = 0; // the scene the memory below is about
    bool enabled_ = false;
    bool advising_ = false;
    Hold hold_ = Hold::None;
    float heldSeconds_ = 0;
    const engine::GameObject* turnedAt_ = nullptr; // the corner already turned on
    float jumpedFor_[3] = {0, 0, 0};               // the jump target already pressed for
    bool jumpPressed_ = false;
    Stats stats_;
};

} // namespace zelk::autoplay
