#include "game/scene/GameScene.h"

#include "config/Settings.h"
#include "engine/World.h"
#include "game/camera/CameraController.h"
#include "game/pieces/BGPlatforms.h"
#include "game/pieces/DisableJibun.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"
#include "game/scene/GameContext.h"
#include "game/scene/MenuScreens.h"
#include "game/scene/Palette.h"
#include "game/scene/PlatformTemplates.h"
#include "game/scene/RunScreens.h"
#include "game/scene/SceneRefs.h"
#include "game/track/PlatformManager.h"
#include "game/track/PlatformPooler.h"

namespace zelk {

namespace {

using engine::GameObject;
using engine::World;

template <class Pool>
Pool* addPool(World& world, GameObject& parent, const char* name, const engine::Template& copy,
              std::int32_t amount) {
    GameObject& o = world.createObject(name, &parent);
    auto& pool = o.addBehaviour<Pool>();
    pool.pooledObject = copy;
    pool.pooledAmount = amount;
    return &pool;
}

void buildGenerator(World& world, PlatformManager& generator, GameObject& object,
                    const PlatformTemplates& t, const SceneTuning& tuning) {
    generator.ForLoopMax = tuning.forLoopMaxStart;
    generator.totalPlatformNombor = tuning.totalPlatformNomborStart;
    generator.currentLevel = 0;
    generator.nextLevel = 1;
    generator.previousPlatform = PlatformKind::Plain;
    generator.currentPlatform = PlatformKind::Plain;
    // Heading +X from the scene, so enable-time scenery on the start row already has a side.
    generator.forwardXMode = true;
    const std::int32_t basicCount = tuning.poolBasic;
    generator.theBasicPlatformPooler =
        addPool<BasicPlatformPooler>(world, object, "BasicPlatformPooler", t.basic, basicCount);
    generator.theBasicPlatformTurnRightPooler = addPool<BasicPlatformTurnRightPooler>(
        world, object, "BasicPlatformTurnRightPooler", t.turnRight, tuning.poolTurn);
    generator.theBasicPlatformTurnLeftPooler = addPool<BasicPlatformTurnLeftPooler>(
        world, object, "BasicPlatformTurnLeftPooler", t.turnLeft, tuning.poolTurn);
    generator.theBasicPlatformJumpPooler = addPool<BasicPlatformJumpPooler>(
        world, object, "BasicPlatformJumpPooler", t.jumpUp, tuning.poolJump);
    generator.theBasicPlatformJumpDownPooler = addPool<BasicPlatformJumpDownPooler>(
        world, object, "BasicPlatformJumpDownPooler", t.jumpDown, tuning.poolJump);
    generator.theSpikePlatformPooler = addPool<SpikePlatformPooler>(
        world, object, "SpikePlatformPooler", t.spike, tuning.poolSpike);
    generator.theBasicPlatformPUPooler = addPool<BasicPlatformPUPooler>(
        world, object, "BasicPlatformPUPooler", t.powerUp, tuning.poolPowerUp);
    generator.theSideMovingPlatformPooler = addPool<SideMovingPlatformPooler>(
        world, object, "SideMovingPlatformPooler", t.sideMoving, tuning.poolSideMoving);
    generator.theChargingPlatformPooler = addPool<ChargingPlatformPooler>(
        world, object, "ChargingPlatformPooler", t.charging, tuning.poolCharging);
    generator.theFakePlatformTurnRightPooler = addPool<FakePlatformTurnRightPooler>(
        world, object, "FakePlatformTurnRightPooler", t.fakeTurnRight, tuning.poolFake);
    generator.theFakePlatformTurnLeftPooler = addPool<FakePlatformTurnLeftPooler>(
        world, object, "FakePlatformTurnLeftPooler", t.fakeTurnLeft, tuning.poolFake);
}

engine::AudioSource& soundObject(World& world, const char* name, std::string_view clip,
                                 GameObject** out = nullptr) {
    GameObject& o = world.createObject(name);
    engine::AudioSource& source = o.addAudio(clip);
    if (out) {
        *out = &o;
    }
    return source;
}

void buildBackdrop(World& world, const Palette& palette) {
    GameObject& backdrop = world.createObject("Backdrop");
    auto& bg = backdrop.addBehaviour<BGPlatforms>();
    for (std::size_t n = 0; n < 2; ++n) {
        GameObject& side = world.createObject(n == 0 ? "SideZelk1" : "SideZelk2");
        engine::MeshRenderer& r = side.addRenderer();
        r.size = {1.6f, 1.6f, 1.6f};
        r.material = palette.scenery;
        side.setActive(false);
        bg.SideZelks[n] = &side;
        bg.SideZelksXform[n] = &side;
    }
}

} // namespace

void buildGameScene(World& world, GameContext& context, const SceneTuning& tuning) {
    world.time().fixedDeltaTime = tuning.fixedStep;
    world.physics().gravity = tuning.gravity;
    const Palette palette = makePalette(world);
    const PlatformTemplates templates = makePlatformTemplates(palette, tuning);
    SceneRefs refs;

    // The generator comes first: platforms and scenery find it by tag when they are created.
    GameObject& generatorObject = world.createObject("PlatformManager");
    generatorObject.setTag(tags::PlatformManager);
    auto& generator = generatorObject.addBehaviour<PlatformManager>();
    buildGenerator(world, generator, generatorObject, templates, tuning);

    // The cube floats where the start platform will rise under it; its gravity stays off until
    // the start button, so nothing falls before the track is there.
    GameObject& cube = world.createObject("Player");
    cube.setTag(tags::Player);
    const float restHeight = tuning.platformSize.y * 0.5f + tuning.cubeSize * 0.5f;
    cube.setLocalPosition({0, restHeight, 0});
    engine::MeshRenderer& cubeLook = cube.addRenderer();
    cubeLook.size = {tuning.cubeSize, tuning.cubeSize, tuning.cubeSize};
    cubeLook.material = palette.skins[0];
    cube.addCollider({tuning.cubeSize, tuning.cubeSize, tuning.cubeSize});
    engine::RigidBody& body = cube.addRigidBody();
    body.useGravity = false;
    body.constraints = engine::FreezeRotationX | engine::FreezeRotationY | engine::FreezeRotationZ;

    // An invisible pad where the start platform will stand, so that a start pressed before
    // the track has risen into place does not drop the cube.
    GameObject& launchPad = world.createObject("LaunchPad");
    launchPad.addCollider(tuning.platformSize);

    GameObject& deathZone = world.createObject("DeathZoneBelow");
    deathZone.setTag(tags::DeathZone);
    deathZone.setLocalPosition({0, -10, 0});
    deathZone.addCollider({40, 1, 40});

    GameObject& jumpEffect = world.createObject("JumpPS");
    engine::ParticleSystem& jumpBurst = jumpEffect.addParticles();
    jumpBurst.style = engine::ParticleStyle::Burst;
    jumpBurst.startColour = {0.8f, 0.7f, 1.0f, 1};
    jumpEffect.addBehaviour<DisableJibun>().jibunGO = &jumpEffect;
    jumpEffect.setActive(false);

    GameObject* musicObject = nullptr;
    engine::AudioSource& music = soundObject(world, "Music", "music", &musicObject);
    music.loop = true;
    music.playOnEnable = true;
    GameObject* coinSoundObject = nullptr;
    engine::AudioSource& coinSound = soundObject(world, "CoinSound", "coin", &coinSoundObject);
    coinSoundObject->setActive(false);
    engine::AudioSource& powerUpSound = soundObject(world, "PowerUpSound", "powerup");

    auto& player = cube.addBehaviour<PlayerController>();
    const RunScreens screens = buildRunScreens(world, player, tuning);
    player.jibunMats = palette.skins;
    player.jibunRend = &cubeLook;
    player.CoinText = screens.coinText;
    player.scoreText = screens.scoreText;
    player.EnergySlider = screens.energySlider;
    player.thePlatformManager = &generator;
    player.JumpPSGO = &jumpEffect;
    player.JumpPSXform = &jumpEffect;
    player.DeathZoneBelow = &deathZone;
    player.jibunRB = &body;
    player.jibunXform = &cube;
    player.speed = tuning.startSpeed;
    player.BeginGameCanvas = screens.beginGameCanvas;
    player.PlayingCanvas = screens.playingCanvas;
    player.BGM = &music;
    player.coinSoundGO = coinSoundObject;
    player.coinSound = &coinSound;
    player.energyPUSound = &powerUpSound;
    player.plainStore = context.plainStore;
    player.encryptedStore = context.encryptedStore;
    if (context.settings) {
        player.storePassword = context.settings->storePassword;
        player.storeSalt = context.settings->storeSalt;
    }
    player.laneAlignSpeed = tuning.laneAlignSpeed;
    generator.thePlayah = &player;

    GameObject& cameraObject = world.createObject("MainCamera");
    cameraObject.setTag(tags::MainCamera);
    engine::Camera& lens = cameraObject.addCamera();
    lens.fieldOfView = 55;
    lens.background = {0.07f, 0.08f, 0.16f, 1};
    cameraObject.setLocalPosition(cube.localPosition() - engine::Vec3{6.7f, -6, 7});
    // Looking along the follow offset: 43.7 degrees round from +Z towards +X, 31.8 down.
    cameraObject.setLocalEulerAngles({31.8f, 43.7f, 0});
    auto& follow = cameraObject.addBehaviour<CameraController>();
    follow.jibunXform = &cameraObject;
    follow.Playah = &cube;
    follow.speed1 = tuning.cameraSpeed1;
    follow.speed2 = tuning.cameraSpeed2;

    buildBackdrop(world, palette);

    refs.player = &player;
    refs.cameraObject = &cameraObject;
    refs.beginGameCanvas = screens.beginGameCanvas;
    refs.playingCanvas = screens.playingCanvas;
    refs.music = musicObject;
    addMenuScreens(world, context, refs, palette);
}

void registerGameScene(World& world, GameContext& context, const SceneTuning& tuning) {
    world.registerScene(std::string(gameSceneName),
                        [&context, tuning](World& w) { buildGameScene(w, context, tuning); });
}

} // namespace zelk
