#pragma once
// The player's cube: its run state, the start of a run, the fixed-step motion (sliding,
// charging, score, level bar, level-ups that retune the generator, jump moves, hold drain,
// the death zone that follows below), the press-and-hold input and the track contacts.
//
// Files: PlayerController.cpp (creation, loading, start, physics step, level-up, skin, coin
// label), PlayerInput.cpp (press, release, turns, lane alignment), PlayerContacts.cpp
// (trigger entries and exits), PlayerGameOver.cpp (the collision with a death zone and the
// game-over sequence), PlayerRewardedVideo.cpp (the rewarded video and its reward).
// Fields are public: the scene hands the references to connect(), the menus, shop, dumps and tests
// read and write the run state directly.

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "game/run/SaveGroups.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class AudioSource;
class BoxCollider;
class GameObject;
struct Material;
class MeshRenderer;
class RigidBody;
class UiElement;
} // namespace engine

namespace zelk {

class AdNetwork;
class EncryptedPreferenceStore;
class LevelManager;
enum class ShowResult;
class PlainPreferenceStore;
class PlatformManager;
class SaveGroups;

// What the scene hands the cube, filled in one initialiser and checked by connect(). The
// references are required unless marked optional.
struct PlayerControllerRefs {
    std::array<const engine::Material*, 5> jibunMats{};
    engine::MeshRenderer* jibunRend = nullptr;
    LevelManager* theLevelManager = nullptr; // optional: a run without the menus has none
    engine::UiElement* CoinText = nullptr;
    engine::UiElement* scoreText = nullptr;
    engine::UiElement* EnergySlider = nullptr;
    PlatformManager* thePlatformManager = nullptr;
    engine::GameObject* JumpPSGO = nullptr;
    engine::GameObject* JumpPSXform = nullptr;
    engine::GameObject* DeathZoneBelow = nullptr;
    engine::RigidBody* jibunRB = nullptr;
    engine::GameObject* jibunXform = nullptr;
    // The cube's box. The scene builds it switched off and the start button switches it on, so
    // that the start platform rising under the resting cube, and a coin on it, are touched at
    // the start of the run and not while the start screen is read.
    engine::BoxCollider* jibunCollider = nullptr;
    float speed = 0;
    engine::GameObject* BeginGameCanvas = nullptr;
    engine::GameObject* PlayingCanvas = nullptr;
    engine::AudioSource* BGM = nullptr;
    engine::GameObject* coinSoundGO = nullptr;
    engine::AudioSource* coinSound = nullptr;
    engine::AudioSource* energyPUSound = nullptr;
    // The launch-long stores (optional: a run without them saves nothing) and the encrypted
    // store's password and salt (settings).
    PlainPreferenceStore* plainStore = nullptr;
    EncryptedPreferenceStore* encryptedStore = nullptr;
    SaveGroups* saveGroups = nullptr; // optional: keeps what a game over saves whole
    std::string_view storePassword;
    std::string_view storeSalt;
    // How fast the cube drifts onto the new run's lane after a turn, in units per second.
    float laneAlignSpeed = 0;
    // The rewarded video (optional, all four: only the menus make its button): the ad network,
    // its game identifier from the settings, the button and its amount label.
    AdNetwork* ads = nullptr;
    std::string gameId;
    engine::GameObject* rewardingAdsButton = nullptr;
    engine::UiElement* rewardingAmtText = nullptr;
};

class PlayerController : public engine::Behaviour, public PlayerControllerRefs {
public:
    using SceneRefs = PlayerControllerRefs;

    PlayerController();

    // Takes the scene's references; throws MissingSceneReference naming the first required one
    // that is missing.
    void connect(const SceneRefs& refs);

    // Tuning values.
    float LevelUpValue = 0.07f;
    float JumpUpYVal = 1.5f;
    float JumpDownYVal = 0.5f;
    float JumpXZVal = 1.2f;
    engine::Vec3 forwardMovementX{1, 0, 0};
    engine::Vec3 backwardMovementX{-1, 0, 0};
    engine::Vec3 forwardMovementZ{0, 0, 1};
    engine::Vec3 backwardMovementZ{0, 0, -1};

    engine::WaitForSeconds beginGameWFS{1.0f};
    engine::WaitForSeconds jumpingDelay{0.015f};
    engine::WaitForSeconds TurningDuration{0.24f};
    engine::WaitForSeconds p1WFS{0.1f};
    engine::WaitForSeconds p3WFS{0.3f};

    // Run state.
    bool beginGame = false;
    bool ContinueMovement = false;
    bool forwardingXMode = false;
    bool backwardingXMode = false;
    bool forwardingZMode = false;
    bool backwardingZMode = false;
    bool canJumpUp = false;
    bool canJumpDown = false;
    bool canTurnRight = false;
    bool canTurnLeft = false;
    bool chargingStation = false;
    bool jumpUp = false;
    bool jumpDown = false;
    engine::Vec3 targetJumpVect{0, 0, 0};
    bool holdingDown = false;
    float holdingDownFloat = 0;
    float energyPU = 0;
    bool energyCharging5 = false;
    bool energyCharging10 = false;
    float levelVal = 0;
    float scoreVal = 0;
    float highScore = 0;
    std::int32_t CoinCount = 0;
    std::int32_t additionalCoinCountEffect = 0;
    bool CoinBool = false;
    bool playingEnergyPUSound = false;
    float GlobalFixedDeltaTime = 0;
    engine::Vec3 tempoDeathZone{0, 0, 0};

    // Lane alignment after a turn: the lane across the new heading, that of the turn platform
    // whose window is open (its position is known from the window's entry), or the nearest
    // whole-number one when the window came from no platform.
    float tempofloat = 0;
    bool turnLaneKnown = false;
    engine::Vec3 turnLanePosition{0, 0, 0};
    bool runningCO = false;
    std::uint32_t laneAlignTicket = 0; // the newest alignment; older ones end

    // False from the game over on: the sequence runs once per run.
    bool alive = true;
    std::string deathCause;
    std::int32_t coinsPickedUp = 0; // coins counted in this run
    double beginGameTime = -1;      // game time of the start button; -1 before it
    // The tag of the last track volume entered or platform landed on, for the death cause.
    std::string_view lastTrackTag = "BasicPlatform";

    // Engine hooks.
    void created() override;
    void start() override;
    void fixedUpdate() override;
    void triggerEnter(engine::GameObject& other) override;
    void triggerExit(engine::GameObject& other) override;
    void collisionEnter(engine::GameObject& other) override;
    void lateUpdate() override;
    void disabled() override;

    // Start button and its delayed start.
    void BeginGame();
    engine::Routine DelayedBeginGame();

    // The hold control.
    void PressedMovementButton();
    void ReleasedMovementButton();
    void TurningRightFunction();
    void TurningLeftFunction();

    void CharacterSelector();
    void updateCoinStringText();

    // Energy is the slider's value; writes are clamped to its range.
    float energy() const;
    void setEnergy(float value);
    void addEnergy(float delta) { setEnergy(energy() + delta); }

    // Timed routines of the contacts and the lane alignment.
    engine::Routine PowerUpCO();
    engine::Routine CoinCO();
    engine::Routine TurnWindowCO(bool right);
    engine::Routine JumpWindowCO(bool up);
    engine::Routine StartXCO();
    engine::Routine StartZCO();

    // The collision with an object tagged "DeathZone".
    void GameOver(engine::GameObject& other);

    // The rewarded video: set up in the loading step, started by the reward button.
    void RewardedVideoSetUp();
    void ShowRewardingAd();
    engine::Routine WaitForRewardingAd();
    std::int32_t rewardingAmount() const { return rewardingAmtInt; }

private:
    void AdRFinished(ShowResult result);
    std::string placementRId = "rewardedVideo";
    bool testMode = false;
    std::int32_t rewardingAmtInt = 0;
    // Video outcomes hold this weakly: one that arrives after a reload finds no player.
    std::shared_ptr<PlayerController*> self_ = std::make_shared<PlayerController*>(this);
    // What the game-over frame saves (the balance, the best, the achievements, the daily best)
    // is kept as one group, from the contact to the end of that frame.
    HeldSaveGroup gameOverSaves_;

    void levelUp();
    void applyHeadingConstraints();
    void noteTurnLane(const engine::GameObject& volume);
    void beginLaneAlignment(bool turnedAwayFromX);
    bool alignLaneStep(bool crossIsZ);
};

// The power-up's boost to the charge rate, by level.
float powerUpStrength(std::int32_t level);
// Growth of the hold drain per second held, by level.
float holdDrainRate(std::int32_t level);

} // namespace zelk
