#pragma once
// Namespace zelk::checks: the invariant checker, the checked stores, the checking frame driver.
//
// Checks, after every fixed step, what must hold at all times in a run, and keeps the first
// thing found wrong with the frame it was found in:
//   - exactly one heading flag set, in the player and (once it has laid its start row) in
//     the generator
//   - the energy inside the bar's range
//   - no NaN or infinity in any object's placement or any rigid body's velocity
//   - the generator's totalPlatformNombor never above ForLoopMax + 1
//   - the time scale 1, the menus' 0.0001, or on the resume ramp from 0.1 up to 1
//   - every pool's copies within a bound (pools reuse copies; an endless growth is a leak)
//   - the coin balance never negative, and before a run begins (the start screen, the shop,
//     a rewarded video) equal to the stored balance plus the coins picked up since the game
//     last saved the balance in this scene (a coin on the start platform is saved at the
//     game over, or with the whole balance by a purchase or a rewarded payout): everything
//     else that changes it there saves at once. (It assumes only the game writes the stores:
//     a script's own `pref set` of the balance or a lower best score is reported.)
// The checked stores (InvariantStores.h) add the save rules: the stored best score never
// falls, no negative balance is saved, and what the game saved is what the store reads back.
//
// It only reads the game; attach() makes it the world's fixed-step observer and has the world
// track placement changes, so a check looks only at the placements written since the last one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace engine {
class World;
}

namespace zelk {
class EncryptedPreferenceStore;
class PlatformManager;
class PlayerController;
} // namespace zelk

namespace zelk::checks {

struct InvariantViolation {
    std::string what;
    std::int64_t frame = 0;     // the frame being run when it was found
    std::int64_t fixedStep = 0; // the fixed step just taken
};

struct InvariantLimits {
    // Copies one pool may have made. The track holds at most ForLoopMax + 1 platforms (31 at
    // most) plus the ones still sinking; a pool beyond this keeps making copies it never reuses.
    std::size_t poolCopies = 128;
};

class InvariantChecker {
public:
    explicit InvariantChecker(engine::World& world, InvariantLimits limits = {});
    ~InvariantChecker();
    InvariantChecker(const InvariantChecker&) = delete;
    InvariantChecker& operator=(const InvariantChecker&) = delete;

    // Checks after every fixed step of the world from now on (until destroyed).
    void attach();
    // The store the game's balance is compared with before a run begins; none: not compared.
    // Its balance is read once and kept until the checked store sees it written (or the store
    // opened again), so every write of the balance must go through the checked store.
    void compareBalanceWith(EncryptedPreferenceStore* store) {
        balanceStore_ = store;
        storedBalanceChanged();
    }
    // For the checked store: the stored balance may have changed; read it again when needed.
    // The coins picked up until now are in it.
    void storedBalanceChanged();
    // One check of the world as it is now; after a violation, further checks do nothing.
    void check();
    // For the checked stores and other observers: records a violation found elsewhere.
    void report(std::string what);

    bool ok() const { return !violation_; }
    const std::optional<InvariantViolation>& violation() const { return violation_; }
    std::int64_t checks() const { return checks_; }
    // The most copies each pool had at any check (pools are rebuilt at every restart), by the
    // pool's name.
    std::map<std::string, std::size_t> peakPoolCopies() const;

private:
    void checkObjects();
    void checkRun();
    void checkPlayer(const PlayerController& player);
    void checkGenerator(const PlatformManager& generator);

    engine::World& world_;
    InvariantLimits limits_;
    EncryptedPreferenceStore* balanceStore_ = nullptr;
    std::optional<std::int32_t> storedBalance_; // the balance store's, once read
    // The player's coinsPickedUp when the balance was last saved, and the scene load it was
    // saved in (a new scene's player starts counting from 0).
    std::int32_t pickedUpWhenSaved_ = 0;
    std::int64_t sceneWhenSaved_ = -1;
    bool attached_ = false;
    std::optional<InvariantViolation> violation_;
    std::int64_t checks_ = 0;
    // By the pool's place in PlatformManager::pools(); a name is kept once a pool was seen there.
    std::array<std::size_t, 11> peakPoolCopies_{};
    std::array<std::string, 11> poolNames_;
};

} // namespace zelk::checks
