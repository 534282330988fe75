/*
 * Puts the game scene together and joins its parts. buildGameScene works in dependency order: the
 * shared kit and the platform templates, the generator with its pools, then the cube, ground,
 * sounds, screens, camera and menus. Objects are made first and joined later: the connect calls
 * near the end hand PlayerController, PlatformManager and RunFeedback pointers to what the earlier
 * steps returned. registerGameScene stores this build as a callback, so a scene load runs it
 * afresh against the same launch-long context. The small structs here carry pointers and
 * references between steps and own nothing.
 */
#include "game/scene/GameScene.h"

#include "config/Settings.h"
#include "engine/World.h"
#include "game/camera/CameraController.h"
#include "game/menus/SaveNotice.h"
#include "game/pieces/BGPlatforms.h"
#include "game/pieces/DisableJibun.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"
#include "game/run/RunFeedback.h"
#include "game/scene/GameContext.h"
#include "game/scene/MenuScreens.h"
#include "game/scene/Palette.h"
#include "game/scene/PlatformTemplates.h"
#include "game/scene/RunScreens.h"
#include "game/scene/SceneObjects.h"
#include "game/scene/UiBuilder.h"
#include "game/track/PlatformManager.h"
#include "game/track/PlatformPooler.h"

#include <array>
#include <string_view>
#include <tuple>

namespace zelk {

namespace {

using engine::GameObject;
using engine::World;

// One row per pool, in the generator's order: the pool's type, its object's name, the
// template it copies and how many copies it makes at start-up.
template <class Pool> struct PoolRow {
    const char* name;
    // Pointers to members, not values: the table is a constant that exists before any templates or
    // tuning do, and addPool applies them to the objects of the scene being built.
    engine::Template PlatformTemplates::*copy;
    std::int32_t SceneTuning::*amount;
};

// A tuple because every row has a type of its own. Left and right turns share poolTurn, and the
// two fakes share poolFake, so such an amount counts for each pool: a poolTurn of 6 would make 6
// right turns and 6 left ones.
const auto poolTable = std::tuple{
    PoolRow<BasicPlatformPooler>{"BasicPlatformPooler", &PlatformTemplates::basic,
                                 &SceneTuning::poolBasic},
    PoolRow<BasicPlatformTurnRightPooler>{"BasicPlatformTurnRightPooler",
                                          &PlatformTemplates::turnRight, &SceneTuning::poolTurn},
    PoolRow<BasicPlatformTurnLeftPooler>{"BasicPlatformTurnLeftPooler",
                                         &PlatformTemplates::turnLeft, &SceneTuning::poolTurn},
    PoolRow<BasicPlatformJumpPooler>{"BasicPlatformJumpPooler", &PlatformTemplates::jumpUp,
                                     &SceneTuning::poolJump},
    PoolRow<BasicPlatformJumpDownPooler>{"BasicPlatformJumpDownPooler",
                                         &PlatformTemplates::jumpDown, &SceneTuning::poolJumpDown},
    PoolRow<SpikePlatformPooler>{"SpikePlatformPooler", &PlatformTemplates::spike,
                                 &SceneTuning::poolSpike},
    PoolRow<BasicPlatformPUPooler>{"BasicPlatformPUPooler", &PlatformTemplates::powerUp,
                                   &SceneTuning::poolPowerUp},
    PoolRow<SideMovingPlatformPooler>{"SideMovingPlatformPooler", &PlatformTemplates::sideMoving,
                                      &SceneTuning::poolSideMoving},
    PoolRow<ChargingPlatformPooler>{"ChargingPlatformPooler", &PlatformTemplates::charging,
                                    &SceneTuning::poolCharging},
    PoolRow<FakePlatformTurnRightPooler>{"FakePlatformTurnRightPooler",
                                         &PlatformTemplates::fakeTurnRight, &SceneTuning::poolFake},
    PoolRow<FakePlatformTurnLeftPooler>{"FakePlatformTurnLeftPooler",
                                        &PlatformTemplates::fakeTurnLeft, &SceneTuning::poolFake},
};

// The eleven pools the table made, one of each type.
using Pools =
    std::tuple<BasicPlatformPooler*, BasicPlatformTurnRightPooler*, BasicPlatformTurnLeftPooler*,
               BasicPlatformJumpPooler*, BasicPlatformJumpDownPooler*, SpikePlatformPooler*,
               BasicPlatformPUPooler*, SideMovingPlatformPooler*, ChargingPlatformPooler*,
               FakePlatformTurnRightPooler*, FakePlatformTurnLeftPooler*>;

// The Pool type is deduced from the row, so the row alone decides which behaviour is added and
// which pointer type comes back.
template <class Pool>
Pool* addPool(World& world, GameObject& parent, const PoolRow<Pool>& row,
              const PlatformTemplates& templates, const SceneTuning& tuning) {
    GameObject& o = world.createObject(row.name, &parent);
    auto& pool = o.addBehaviour<Pool>();
    // Template and amount are set after addBehaviour has returned, so the pool's constructor runs
    // without them; a pool has to fill itself at a later point.
    pool.pooledObject = templates.*row.copy;
    pool.pooledAmount = tuning.*row.amount;
    return &pool;
}

// The generator's start values and its pools, made as children in the table's order (a braced
// list evaluates left to right).
Pools buildGenerator(World& world, PlatformManager& generator, GameObject& object,
                     const PlatformTemplates& templates, const SceneTuning& tuning) {
    generator.ForLoopMax = tuning.forLoopMaxStart;
    generator.totalPlatformNombor = tuning.totalPlatformNomborStart;
    generator.currentLevel = 0;
    generator.nextLevel = 1;
    generator.previousPlatform = PlatformKind::Plain;
    generator.currentPlatform = PlatformKind::Plain;
    // Heading +X from the scene, so enable-time scenery on the start row already has a side.
    generator.forwardXMode = true;
    // std::apply spreads the table into one argument per row, and the pack expansion calls addPool
    // once for each. The results land in Pools by position, so a row added or moved in the table
    // needs the same change in Pools.
    return std::apply(
        [&](const auto&... row) {
            return Pools{addPool(world, object, row, templates, tuning)...};
        },
        poolTable);
}

// Pools are picked out by type, which compiles only while each type stands exactly once in the
// tuple. The player is needed too, so this runs after PlayerController has been added to the cube.
void connectGenerator(PlatformManager& generator, const Pools& pools, PlayerController& player) {
    generator.connect({
        .thePlayah = &player,
        .theBasicPlatformPooler = std::get<BasicPlatformPooler*>(pools),
        .theBasicPlatformTurnRightPooler = std::get<BasicPlatformTurnRightPooler*>(pools),
        .theBasicPlatformTurnLeftPooler = std::get<BasicPlatformTurnLeftPooler*>(pools),
        .theBasicPlatformJumpPooler = std::get<BasicPlatformJumpPooler*>(pools),
        .theBasicPlatformJumpDownPooler = std::get<BasicPlatformJumpDownPooler*>(pools),
        .theSpikePlatformPooler = std::get<SpikePlatformPooler*>(pools),
        .theBasicPlatformPUPooler = std::get<BasicPlatformPUPooler*>(pools),
        .theSideMovingPlatformPooler = std::get<SideMovingPlatformPooler*>(pools),
        .theChargingPlatformPooler = std::get<ChargingPlatformPooler*>(pools),
        .theFakePlatformTurnRightPooler = std::get<FakePlatformTurnRightPooler*>(pools),
        .theFakePlatformTurnLeftPooler = std::get<FakePlatformTurnLeftPooler*>(pools),
    });
}

// Returns the source, since callers mostly want that; `out` also gives the object, for those who
// need to hide it, mark it or hang other sounds under it.
engine::AudioSource& soundObject(World& world, const char* name, std::string_view clip,
                                 GameObject** out = nullptr, GameObject* parent = nullptr) {
    GameObject& o = world.createObject(name, parent);
    engine::AudioSource& source = o.addAudio(clip);
    if (out) {
        *out = &o;
    }
    return source;
}

// The parts of the one cube, gathered as they are created so that the wiring can hand them to the
// player without looking them up again. The world holds the objects; these are references.
struct Cube {
    GameObject& object;
    engine::MeshRenderer& look;
    engine::RigidBody& body;
    engine::BoxCollider& box;
};

// The cube floats where the start platform will rise under it; its gravity and its box stay
// off until the start button, so nothing falls before the track is there and nothing on the
// track counts a touch (which starts a platform's sinking, or picks up a coin) before the run.
Cube buildCube(World& world, const Palette& palette, const SceneTuning& tuning) {
    GameObject& cube = world.createObject("Player");
    cube.setTag(tags::Player);
    // Half the platform plus half the cube puts the cube's underside on the top of a platform
    // centred at height 0. With a platform 0.5 high and a cube of 1 that is 0.25 + 0.5 = 0.75.
    const float restHeight = tuning.platformSize.y * 0.5f + tuning.cubeSize * 0.5f;
    cube.setLocalPosition({0, restHeight, 0});
    engine::MeshRenderer& look = cube.addRenderer();
    look.size = {tuning.cubeSize, tuning.cubeSize, tuning.cubeSize};
    look.material = palette.skins[0];
    engine::BoxCollider& box =
        cube.addCollider({tuning.cubeSize, tuning.cubeSize, tuning.cubeSize});
    box.setEnabled(false);
    engine::RigidBody& body = cube.addRigidBody();
    body.useGravity = false;
    // With rotation frozen on the three axes a contact off the cube's centre can push it but not
    // tip it over.
    body.constraints = engine::FreezeRotationX | engine::FreezeRotationY | engine::FreezeRotationZ;
    return {cube, look, body, box};
}

// The launch pad and the death zone below; returns the death zone.
GameObject& buildGround(World& world, const SceneTuning& tuning) {
    // An invisible pad where the start platform will stand, so that a start pressed before
    // the track has risen into place does not drop the cube.
    GameObject& launchPad = world.createObject("LaunchPad");
    // No renderer is added, which is what makes the pad invisible. It has the platform's full
    // size, so its top is level with the underside of the cube at the rest height worked out in
    // buildCube.
    launchPad.addCollider(tuning.platformSize);

    GameObject& deathZone = world.createObject("DeathZoneBelow");
    deathZone.setTag(tags::DeathZone);
    // The slab is 1 thick and centred at -10, so its top is at -9.5, well under the start row. The
    // player is given this same object later as DeathZoneBelow.
    deathZone.setLocalPosition({0, -10, 0});
    deathZone.addCollider({40, 1, 40});
    return deathZone;
}

// What buildEffects made, split by who uses it: the jump effect, the music and the coin and
// power-up sounds go to PlayerController, while `sounds` goes to RunFeedback. The music object
// also goes to the menus for the sound setting.
struct RunEffects {
    GameObject* jumpEffect = nullptr;
    GameObject* musicObject = nullptr;
    engine::AudioSource* music = nullptr;
    GameObject* coinSoundObject = nullptr;
    engine::AudioSource* coinSound = nullptr;
    engine::AudioSource* powerUpSound = nullptr;
    RunSoundSources sounds;
};

// An effect heard only: under the music object, which the sound setting hides, so "sound off"
// silences it with the music.
engine::AudioSource* effectSound(World& world, GameObject& soundRoot, const char* name,
                                 std::string_view clip) {
    GameObject* o = nullptr;
    engine::AudioSource& source = soundObject(world, name, clip, &o, &soundRoot);
    o->presentationOnly = true;
    return &source;
}

RunEffects buildEffects(World& world) {
    RunEffects effects;
    GameObject& jumpEffect = world.createObject("JumpPS");
    engine::ParticleSystem& jumpBurst = jumpEffect.addParticles();
    jumpBurst.style = engine::ParticleStyle::Burst;
    jumpBurst.startColour = {0.8f, 0.7f, 1.0f, 1};
    // The behaviour is given the object it sits on. That object starts inactive, and the player
    // later receives it as both JumpPSGO and JumpPSXform.
    jumpEffect.addBehaviour<DisableJibun>().jibunGO = &jumpEffect;
    jumpEffect.setActive(false);
    effects.jumpEffect = &jumpEffect;

    effects.music = &soundObject(world, "Music", "music", &effects.musicObject);
    effects.music->loop = true;
    // Playing on enable ties the music to its object: showing the object again after the sound
    // setting hid it starts the loop without a separate play call.
    effects.music->playOnEnable = true;
    // Every effect source is a child of the music object: the sound setting hides that one
    // object, and with it every sound of the game.
    GameObject& root = *effects.musicObject;
    effects.coinSound = &soundObject(world, "CoinSound", "coin", &effects.coinSoundObject, &root);
    // The coin's object starts inactive and is handed to the player beside its source, so the
    // player can switch the object as well as the sound. The power-up sound below gives no object
    // back.
    effects.coinSoundObject->setActive(false);
    effects.powerUpSound = &soundObject(world, "PowerUpSound", "powerup", nullptr, &root);
    RunSoundSources& s = effects.sounds;
    s.turn = effectSound(world, root, "TurnSound", "turn");
    s.jumpUp = effectSound(world, root, "JumpUpSound", "jumpUp");
    s.jumpDown = effectSound(world, root, "JumpDownSound", "jumpDown");
    s.levelUp = effectSound(world, root, "LevelUpSound", "levelUp");
    s.gameOver = effectSound(world, root, "GameOverSound", "gameOver");
    s.click = effectSound(world, root, "ClickSound", "click");
    s.purchase = effectSound(world, root, "PurchaseSound", "purchase");
    s.reward = effectSound(world, root, "RewardSound", "reward");
    return effects;
}

GameObject& buildCamera(World& world, GameObject& cube, const SceneTuning& tuning) {
    GameObject& cameraObject = world.createObject("MainCamera");
    cameraObject.setTag(tags::MainCamera);
    engine::Camera& lens = cameraObject.addCamera();
    lens.fieldOfView = tuning.cameraFieldOfView;
    lens.background = {0.07f, 0.08f, 0.16f, 1};
    // Subtracting (6.7, -6, 7) puts the camera at the cube plus (-6.7, 6, -7): behind a cube
    // heading +X, above it and to one side. From a rest height of 0.75 the camera stands at (-6.7,
    // 6.75, -7). The cube must therefore be in place before the camera is built.
    cameraObject.setLocalPosition(cube.localPosition() - engine::Vec3{6.7f, -6, 7});
    cameraObject.setLocalEulerAngles(tuning.cameraAngles);
    auto& follow = cameraObject.addBehaviour<CameraController>();
    // jibunXform is the camera's own object, the one to be moved; Playah is the cube it follows.
    follow.jibunXform = &cameraObject;
    follow.Playah = &cube;
    follow.speed1 = tuning.cameraSpeed1;
    follow.speed2 = tuning.cameraSpeed2;
    return cameraObject;
}

// The pieces the cube breaks into at a game over, hidden until then.
std::array<GameObject*, RunFeedbackRefs::shardCount> buildShards(World& world) {
    std::array<GameObject*, RunFeedbackRefs::shardCount> shards{};
    GameObject& root = world.createObject("CubeShards");
    root.presentationOnly = true;
    // Iterating by reference to pointer fills the array in place, so the number of shards follows
    // RunFeedbackRefs::shardCount and no slot is left null.
    for (GameObject*& shard : shards) {
        shard = &world.createObject("CubeShard", &root);
        shard->addRenderer().size = {0.22f, 0.22f, 0.22f};
        shard->setActive(false);
    }
    return shards;
}

// Runs after the player, generator, screens and menus exist, because it takes pointers from all of
// them. When the menu screens were not built, `menus` is the empty value, and the readouts taken
// from it are missing.
void addRunFeedback(World& world, const GameContext& context, const Cube& cube,
                    PlatformManager& generator, GameObject& cameraObject, const RunEffects& effects,
                    const RunScreens& screens, const PlayerMenuLinks& menus) {
    GameObject& o = world.createObject("RunFeedback");
    o.presentationOnly = true;
    auto& feedback = o.addBehaviour<RunFeedback>();
    feedback.connect({
        .player = cube.object.behaviour<PlayerController>(),
        .generator = &generator,
        .camera = cameraObject.camera(),
        .cameraObject = &cameraObject,
        .encryptedStore = context.encryptedStore,
        .haptics = context.haptics,
        .sounds = effects.sounds,
        .shards = buildShards(world),
        .startBest = menus.startBest,
        .startCoins = menus.startCoins,
        .levelBanner = screens.levelBanner,
        .newBestFlash = screens.newBestFlash,
        .coinRise = screens.coinRise,
        .rewardRise = menus.rewardRise,
        .energyBar = screens.energySlider,
        .gameOver = menus.gameOver,
    });
    if (screens.hold) {
        // The refused press is shown after the cube has paid for it.
        screens.hold->onPress = [press = std::move(screens.hold->onPress), &feedback] {
            press();
            feedback.pressed();
        };
    }
}

void buildBackdrop(World& world, const Palette& palette) {
    GameObject& backdrop = world.createObject("Backdrop");
    auto& bg = backdrop.addBehaviour<BGPlatforms>();
    for (std::size_t n = 0; n < 2; ++n) {
        GameObject& side = world.createObject(n == 0 ? "SideZelk1" : "SideZelk2");
        engine::MeshRenderer& r = side.addRenderer();
        r.size = {1.6f, 1.6f, 1.6f};
        r.material = palette.scenery;
        // Both side cubes start hidden. BGPlatforms receives each of them twice, as the object and
        // as the transform.
        side.setActive(false);
        bg.SideZelks[n] = &side;
        bg.SideZelksXform[n] = &side;
    }
}

} // namespace

// The strip that tells when saving stops and starts again: along the top edge, above the
// readouts and the panels, drawn only, over every layer.
void addSaveNotice(World& world, const GameContext& context) {
    Builder b{world};
    GameObject& canvas = b.canvas("SaveNoticeCanvas", style::noticeSortOrder);
    canvas.presentationOnly = true;
    engine::UiElement& strip = b.element(canvas, "SaveNoticeStrip", engine::UiKind::Image,
                                         {0, 0, engine::referenceWidth, 88}, style::windowFace);
    // Without this the strip, lying over every layer, would take touches meant for the buttons
    // beneath it.
    strip.raycastTarget = false;
    // The text is inset by 24 on either side, hence the width less 48, and starts empty until
    // SaveNotice has something to tell.
    engine::UiElement& text =
        b.readout(strip.gameObject(), "SaveNotice", {24, 0, engine::referenceWidth - 48, 88}, "",
                  style::smallSize, style::gold);
    // The status may be null, as the context allows; strip and text are built all the same, so the
    // scene has the same objects either way.
    auto& notice = canvas.addBehaviour<SaveNotice>();
    notice.status = context.saveStatus;
    notice.strip = &strip.gameObject();
    notice.text = &text;
}

void buildGameScene(World& world, GameContext& context, const SceneTuning& tuning) {
    world.time().fixedDeltaTime = tuning.fixedStep;
    world.physics().gravity = tuning.gravity;
    // The kit is handed to the world to be kept with the scene, and the code below works on the
    // returned reference. `palette` points into that kept kit, not into a local that ends with
    // this function.
    PlatformKit& kit = world.keepWithScene(PlatformKit{makePalette(world), tuning});
    const Palette& palette = kit.palette;
    const PlatformTemplates templates = makePlatformTemplates(kit);

    // The generator comes first: platforms and scenery find it by tag when they are created.
    GameObject& generatorObject = world.createObject("PlatformManager");
    generatorObject.setTag(tags::PlatformManager);
    auto& generator = generatorObject.addBehaviour<PlatformManager>();
    kit.platformManager = &generator; // what finding it by its tag gives each platform
    // The pools come after the tag and the kit's pointer are set, since the copies they make need
    // to find the generator.
    const Pools pools = buildGenerator(world, generator, generatorObject, templates, tuning);

    const Cube cube = buildCube(world, palette, tuning);
    GameObject& deathZone = buildGround(world, tuning);
    const RunEffects effects = buildEffects(world);
    // Added before the screens and menus because their buttons call into it, yet it gets its
    // references only in connect below. Until then it must not be asked to run.
    auto& player = cube.object.addBehaviour<PlayerController>();
    const RunScreens screens = buildRunScreens(world, player, tuning);
    GameObject& cameraObject = buildCamera(world, cube.object, tuning);
    buildBackdrop(world, palette);

    const SceneObjects objects{
        .player = &player,
        .cameraObject = &cameraObject,
        .beginGameCanvas = screens.beginGameCanvas,
        .playingCanvas = screens.playingCanvas,
        .music = effects.musicObject,
    };
    // Needs the start canvas and the music object, so it follows the screens and effects; the
    // player's connect needs what it returns, so it comes before that. A context without the
    // outside services gives empty links, and the run is still built.
    const PlayerMenuLinks menus = addMenuScreens(world, context, objects, palette);

    const Settings* settings = context.settings;
    // The two store strings are views into Settings, not copies made here, so the settings must
    // outlive their use; null settings give empty views. JumpPSGO and JumpPSXform are the same
    // object, as an object here also serves as its own transform.
    player.connect({
        .jibunMats = palette.skins,
        .jibunRend = &cube.look,
        .theLevelManager = menus.levelManager,
        .CoinText = screens.coinText,
        .scoreText = screens.scoreText,
        .EnergySlider = screens.energySlider,
        .thePlatformManager = &generator,
        .JumpPSGO = effects.jumpEffect,
        .JumpPSXform = effects.jumpEffect,
        .DeathZoneBelow = &deathZone,
        .jibunRB = &cube.body,
        .jibunXform = &cube.object,
        .jibunCollider = &cube.box,
        .speed = tuning.startSpeed,
        .BeginGameCanvas = screens.beginGameCanvas,
        .PlayingCanvas = screens.playingCanvas,
        .BGM = effects.music,
        .coinSoundGO = effects.coinSoundObject,
        .coinSound = effects.coinSound,
        .energyPUSound = effects.powerUpSound,
        .plainStore = context.plainStore,
        .encryptedStore = context.encryptedStore,
        .saveGroups = context.saveGroups,
        .storePassword = settings ? std::string_view(settings->storePassword) : std::string_view{},
        .storeSalt = settings ? std::string_view(settings->storeSalt) : std::string_view{},
        .laneAlignSpeed = tuning.laneAlignSpeed,
        .ads = menus.ads,
        .gameId = menus.gameId,
        .rewardingAdsButton = menus.rewardingAdsButton,
        .rewardingAmtText = menus.rewardingAmtText,
    });
    connectGenerator(generator, pools, player);
    addRunFeedback(world, context, cube, generator, cameraObject, effects, screens, menus);
    addSaveNotice(world, context);
}

void registerGameScene(World& world, GameContext& context, const SceneTuning& tuning) {
    // The context is captured by reference and must outlive later loads, while the tuning is
    // copied: the default argument is a temporary that is gone once this call's statement ends,
    // but the callback runs afterwards.
    world.registerScene(std::string(gameSceneName),
                        [&context, tuning](World& w) { buildGameScene(w, context, tuning); });
}

} // namespace zelk
