#pragma once
// The track generator. Lays a start platform and a straight start row half a second after its
// first frame, then one platform at the far end of the track for every touch a platform
// reports. Each lay draws a kind against the level's bands, holds special kinds back for a
// short cooldown after a special one, steps one unit along the heading (two, and a level up or
// down, after a jump platform) and turns the heading after a turn platform.

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Routine.h"

#include <array>
#include <cstdint>

namespace engine {
class GameObject;
}

namespace zelk {

class PlayerController;
class PlatformPooler;
class BasicPlatformPooler;
class BasicPlatformTurnRightPooler;
class BasicPlatformTurnLeftPooler;
class BasicPlatformJumpPooler;
class BasicPlatformJumpDownPooler;
class SpikePlatformPooler;
class BasicPlatformPUPooler;
class SideMovingPlatformPooler;
class ChargingPlatformPooler;
class FakePlatformTurnRightPooler;
class FakePlatformTurnLeftPooler;

// The generator's record of what it laid; not the platforms' own numbering.
// The numbers are the ones the state dumps write.
enum class PlatformKind : std::int32_t {
    Plain = 0,
    TurnRight = 1,
    Spike = 2,
    TurnLeft = 3,
    JumpUp = 4,
    JumpDown = 5,
    FakeTurnLeft = 6,
    FakeTurnRight = 7,
};

// What the scene hands the generator, filled in one initialiser and checked by connect(); all
// required.
struct PlatformManagerRefs {
    PlayerController* thePlayah = nullptr;
    BasicPlatformPooler* theBasicPlatformPooler = nullptr;
    BasicPlatformTurnRightPooler* theBasicPlatformTurnRightPooler = nullptr;
    BasicPlatformTurnLeftPooler* theBasicPlatformTurnLeftPooler = nullptr;
    BasicPlatformJumpPooler* theBasicPlatformJumpPooler = nullptr;
    BasicPlatformJumpDownPooler* theBasicPlatformJumpDownPooler = nullptr;
    SpikePlatformPooler* theSpikePlatformPooler = nullptr;
    BasicPlatformPUPooler* theBasicPlatformPUPooler = nullptr;
    SideMovingPlatformPooler* theSideMovingPlatformPooler = nullptr;
    ChargingPlatformPooler* theChargingPlatformPooler = nullptr;
    FakePlatformTurnRightPooler* theFakePlatformTurnRightPooler = nullptr;
    FakePlatformTurnLeftPooler* theFakePlatformTurnLeftPooler = nullptr;
};

class PlatformManager : public engine::Behaviour, public PlatformManagerRefs {
public:
    using SceneRefs = PlatformManagerRefs;

    PlatformManager();

    // Takes the scene's references; throws MissingSceneReference naming the first missing one.
    void connect(const SceneRefs& refs);

    // The eleven pools, in the order of the references; null where none was given.
    std::array<const PlatformPooler*, 11> pools() const;

    engine::GameObject* instantiatedPlatformGO = nullptr;
    engine::Vec3 currentVect{0, 0, 0};
    engine::Vec3 assignedVect{0, 0, 0};
    engine::Vec3 tempoYVect{0, 0, 0};
    engine::Vec3 additionalVectPlatX{1, 0, 0};
    engine::Vec3 lessitionalVectPlatX{-1, 0, 0};
    engine::Vec3 additionalVectPlatZ{0, 0, 1};
    engine::Vec3 lessitionalVectPlatZ{0, 0, -1};
    engine::Vec3 additionVectPlatY{0, 1, 0};
    engine::Vec3 lessiditionalVectPlatY{0, -1, 0};
    engine::Vec3 initialVect{0, 0, 0};

    // The generator's own copy of the heading; in practice +X or +Z.
    bool forwardXMode = false;
    bool backwardXMode = false;
    bool forwardZMode = false;
    bool backwardZMode = false;

    std::int32_t turnDirection = 0;     // 0 none, 1 right-turn platform laid, 2 left-turn
    bool changingDirectionBool = false; // the selection cooldown
    PlatformKind previousPlatform = PlatformKind::Plain;
    PlatformKind currentPlatform = PlatformKind::Plain;
    float testingFloat = 0;
    float LevelUpRandom = 0;
    std::int32_t currentLevel = 0;
    std::int32_t nextLevel = 1;

    float FirstUp = 0.6f;
    float SecondLow = 0.6f, SecondHigh = 0.65f;
    float ThirdLow = 0.65f, ThirdHigh = 0.75f;
    float FourthLow = 0.75f, FourthHigh = 0.9f;

    std::int32_t totalPlatformNombor = 0;
    std::int32_t ForLoopMax = 0;
    std::int32_t i = 0;

    // Every platform enabled by this generator (start platform and row included); for dumps.
    std::int64_t platformsLaid = 0;

    engine::WaitForSeconds initializationWFS{0.5f};
    engine::WaitForSeconds changingDirectionp5WFS{0.4f};
    engine::WaitForSeconds changingDirectionp7WFS{0.45f};
    engine::WaitForSeconds changingDirection1WFS{0.5f};
    engine::WaitForSeconds changingDirection2WFS{0.55f};
    engine::WaitForSeconds changingDirection3WFS{0.6f};

    void start() override;

    void SummonPlatforms();
    void CheckingTotalPlatformNombor();
    void PlatformChanceChecker();

    engine::Routine InitializationCO();
    engine::Routine AlreadySelectedCO();

    // The kind a main draw of `v` selects from the current state (the further draw of band 1
    // comes from the world's random numbers).
    PlatformKind selectKind(float v);

private:
    PlatformPooler* poolForSpecial(PlatformKind kind) const;
    engine::Vec3 headingStep() const;
    void changeHeading();
    void startCooldown();
    void enableLaid(engine::GameObject& platform);
};

} // namespace zelk
