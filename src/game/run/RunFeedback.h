#pragma once
// What the player hears and sees of the run besides the track itself: a sound for every action
// (turn, jump up, jump down, refused press, level-up, game over, menu click, purchase, rewarded
// payout), a buzz of the device at a turn, a jump and a death, the jump drawn as a short arc, the
// felt death (a camera shake, the cube breaking apart, the game-over sound) and the readouts around
// a run (the start screen's best score and balance, "LEVEL n", "+1" and "+200" rising, the
// game-over panel).
//
// Presentation only: it watches the run state after every frame's updates and writes nothing
// but its own sources, labels, shards, the cube's drawing offset and the camera's shake. Its
// animations run on real time, as the game's time all but stops at a game over.
//
// Files: RunFeedback.cpp (watching the run, the sounds), RunFeedbackLook.cpp (arc, shake,
// shards, readouts).

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "game/services/Haptics.h"

#include <array>
#include <cstdint>
#include <string>

namespace engine {
class AudioSource;
class Camera;
class GameObject;
class MeshRenderer;
class UiElement;
} // namespace engine

namespace zelk {

class EncryptedPreferenceStore;
class PlatformManager;
class PlayerController;

struct RunSoundSources {
    engine::AudioSource* turn = nullptr;
    engine::AudioSource* jumpUp = nullptr;
    engine::AudioSource* jumpDown = nullptr;
    engine::AudioSource* levelUp = nullptr;
    engine::AudioSource* gameOver = nullptr;
    engine::AudioSource* click = nullptr;
    engine::AudioSource* purchase = nullptr;
    engine::AudioSource* reward = nullptr;
};

struct GameOverLabels {
    engine::GameObject* group = nullptr; // shown at a game over only
    engine::UiElement* score = nullptr;
    engine::UiElement* best = nullptr;
    engine::UiElement* newBest = nullptr;
    engine::UiElement* coins = nullptr;
    engine::UiElement* nextSkin = nullptr; // how far the balance is from the next skin
    engine::UiElement* cause = nullptr;
    engine::UiElement* paused = nullptr; // "PAUSED", on the same window while a run is paused
    // The window's RESTART button: after a game over it takes no press until the figures show,
    // so a reflex tap at the death does not skip them.
    engine::UiElement* restart = nullptr;
};

struct RunFeedbackRefs {
    PlayerController* player = nullptr;
    PlatformManager* generator = nullptr;
    engine::Camera* camera = nullptr;
    engine::GameObject* cameraObject = nullptr; // the camera's object, for where things are drawn
    EncryptedPreferenceStore* encryptedStore = nullptr; // optional: the best as saved
    Haptics* haptics = nullptr;                         // optional: a buzz at a turn, jump, death
    RunSoundSources sounds;
    static constexpr std::size_t shardCount = 8;
    std::array<engine::GameObject*, shardCount> shards{};
    // Optional readouts (a run without the menus has none).
    engine::UiElement* startBest = nullptr;
    engine::UiElement* startCoins = nullptr;
    engine::UiElement* levelBanner = nullptr;
    engine::UiElement* newBestFlash = nullptr; // "NEW BEST" as the run passes the best
    engine::UiElement* coinRise = nullptr;     // "+1" rising from where the coin was
    engine::UiElement* rewardRise = nullptr;   // "+200" over the reward button
    engine::UiElement* energyBar = nullptr;    // flashes red at a press the empty bar refused
    GameOverLabels gameOver;
};

class RunFeedback : public engine::Behaviour, public RunFeedbackRefs {
public:
    // Tuning.
    float arcSeconds = 0.24f;
    float arcHeight = 0.55f;
    float shakeSeconds = 0.45f;
    float shakeSize = 0.28f;
    float shardSeconds = 1.1f;
    float bannerSeconds = 1.3f;
    float riseSeconds = 0.9f;
    float panelDelay = 0.55f; // the panel's figures come in once the cube has broken apart
    float refusedFlashSeconds = 0.35f;

    void connect(const RunFeedbackRefs& refs);
    // The hold control's press, after the cube has handled it: an empty bar refuses it.
    void pressed();

    void start() override;
    void lateUpdate() override;

private:
    void watchRun();
    void watchBalance();
    void play(engine::AudioSource* source);
    void buzz(HapticCue cue);

    void beginArc();
    void stepArc(float dt);
    void breakCube();
    void stepDeath(float dt);
    void fillGameOverPanel();
    static std::string nextSkinInWords(const PlayerController& p);
    void showStartReadouts();
    void showPaused();
    void stepBanners(float dt);
    void stepRefusedFlash(float dt);
    void placeCoinRise();
    static void rise(engine::UiElement* label, float baseY, float age, float seconds);

    int heading_ = -1;
    bool jumpUp_ = false, jumpDown_ = false, alive_ = true;
    std::int32_t level_ = 0;
    std::int32_t coins_ = 0;
    std::int32_t rewardOffer_ = 0; // what the rewarded video pays, as it stood last frame
    bool watching_ = false;

    bool arcOn_ = false;
    float arcAge_ = 0;
    engine::Vec3 arcFrom_{}, arcTo_{};
    bool arcMoved_ = false;

    float deathAge_ = -1; // real seconds since the game over; -1 while alive
    std::array<engine::Vec3, shardCount> shardVelocity_{};
    std::array<engine::Vec3, shardCount> shardSpin_{};

    float bannerAge_ = -1, coinRiseAge_ = -1, rewardRiseAge_ = -1, refusedAge_ = -1;
    float newBestAge_ = -1;
    float bestAtStart_ = 0;     // the best before this run
    bool newBestShown_ = false; // once a run
    engine::Colour barColour_{};
    float coinRiseY_ = 0, rewardRiseY_ = 0;
    std::int32_t shownBest_ = -1, shownCoins_ = -1;
    std::string text_; // reused for the readouts' text
};

} // namespace zelk
