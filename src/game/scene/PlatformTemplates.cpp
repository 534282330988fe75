/*
 * Builds the object tree for one platform of each kind, on demand. makePlatformTemplates wraps a
 * builder per kind in a callable that remembers the kit, and nothing is created until one is
 * called with a world. Each builder starts from platformBase, which makes the solid cube, its rise
 * animation and its BasicPlatformJibun, then hangs kind-specific children and trigger volumes on
 * that root and returns it. Heights are measured from the platform's top face, so pieces follow a
 * change of platform thickness. The kit must outlive the returned templates.
 */
#include "game/scene/PlatformTemplates.h"

#include "game/pieces/AlignToHeading.h"
#include "game/pieces/BGCubeManager.h"
#include "game/pieces/BasicPlatformJibun.h"
#include "game/pieces/ChangeAnimSpeed.h"
#include "game/pieces/ChargingPlatformJibun.h"
#include "game/pieces/CoinJibun.h"
#include "game/pieces/DisableJibun.h"
#include "game/pieces/DisableTriggerJibun.h"
#include "game/pieces/PlatformTags.h"
#include "game/pieces/SpikeCycle.h"
#include "game/pieces/TriggerRelay.h"
#include "game/pieces/WindowCue.h"

#include <cmath>

namespace zelk {

namespace {

using engine::GameObject;
using engine::Vec3;
using engine::World;

// Rising into place from below; at "Speed" -2 it sinks back twice as fast.
const engine::AnimationClip appearClip{0.6f, false, &engine::easeBetween, {0, -4, 0}, {0, 0, 0}};

Vec3 glide(const engine::AnimationClip& clip, float t) {
    const float s = std::sin(6.2831853f * t / clip.length);
    return clip.to * s;
}
// Unlike glide, this stays between from and to, because the sine is mapped to 0..1. It starts
// halfway: with gemBobClip (1.4 s, y 0 to 0.12), t = 0 gives 0.06, t = 0.35 gives 0.12 and t =
// 1.05 gives 0.
Vec3 bob(const engine::AnimationClip& clip, float t) {
    const float s = 0.5f + 0.5f * std::sin(6.2831853f * t / clip.length);
    return clip.from + (clip.to - clip.from) * s;
}
const engine::AnimationClip sliderClip{2.0f, true, &glide, {0, 0, 0}, {0.55f, 0, 0}};
const engine::AnimationClip spikeBobClip{0.6f, true, &bob, {0, 0, 0}, {0, 0.08f, 0}};
const engine::AnimationClip gemBobClip{1.4f, true, &bob, {0, 0, 0}, {0, 0.12f, 0}};

// What platformBase hands back so that a builder can attach children to the root and wire other
// behaviours to the platform's own one.
struct Parts {
    GameObject* root;
    BasicPlatformJibun* jibun;
};

// Does the part common to all kinds. `nombor` is the kind's number: 1 to 8 each belong to one
// kind, while basic, power-up and side-moving platforms share 0 and can't be told apart by it.
Parts platformBase(World& world, const char* name, std::int32_t nombor, const PlatformLook& look,
                   const PlatformKit& kit) {
    const SceneTuning& tuning = kit.tuning;
    GameObject& root = world.createObject(name);
    engine::MeshRenderer& renderer = root.addRenderer();
    renderer.shape = engine::MeshShape::Cube;
    renderer.size = tuning.platformSize;
    renderer.material = look.normal;
    root.addCollider(tuning.platformSize);
    engine::Animator& anim = root.addAnimator();
    // The clip is handed over by address, which is why the clips here are constants at namespace
    // scope and not locals of a builder.
    anim.setClip(&appearClip);
    anim.setSpeedParameter("Speed");
    auto& jibun = root.addBehaviour<BasicPlatformJibun>();
    jibun.PlatformNombor = nombor;
    jibun.jibunGO = &root;
    jibun.jibunAnim = &anim;
    // The order is normal, touched, sinking; the renderer starts with the first of these.
    jibun.jibunMAT = {look.normal, look.touched, look.sinking};
    jibun.jibunRenderer = &renderer;
    jibun.thePlatformManager = kit.platformManager;
    return {&root, &jibun};
}

// The top face in the root's local space, with the cube centred on the root. A piece of height h
// stands on the platform when its centre is at topOf + h / 2.
float topOf(const SceneTuning& tuning) {
    return tuning.platformSize.y * 0.5f;
}

// A trigger volume over the platform, from `start` (local, along `axis`: 0 x, 2 z) to the far
// edge, tall enough that a cube resting on the platform is inside it.
void addVolume(GameObject& root, const SceneTuning& tuning, int axis, float start) {
    // The far edge is taken from x for both axes, so this relies on a square footprint. `start`
    // must stay below half the platform's width or the length is no longer positive. With a width
    // of 1 and a start of -0.2, the length is 0.7 and the middle 0.15, which covers -0.2 to 0.5.
    const float half = tuning.platformSize.x * 0.5f;
    const float length = half - start;
    const float middle = (start + half) * 0.5f;
    Vec3 size{tuning.platformSize.x, 0.6f, tuning.platformSize.z};
    // With a height of 0.6 and its centre 0.2 above the top face, the volume reaches from 0.1
    // below the face to 0.5 above it. The overlap keeps a cube lying exactly on the surface from
    // merely touching the boundary.
    Vec3 centre{0, topOf(tuning) + 0.2f, 0};
    if (axis == 0) {
        size.x = length;
        centre.x = middle;
    } else {
        size.z = length;
        centre.z = middle;
    }
    root.addCollider(size, centre, true);
}

// A coin that shows on about a third of the lays; its volume is on the coin itself.
void addCoinSpot(World& world, GameObject& parent, const Palette& palette, float height) {
    // The CoinJibun sits on the spot and the visible coin is a child of it. The coin's collider is
    // therefore on a different object from the behaviour, and the TriggerRelay's target is what
    // joins the two.
    GameObject& spot = world.createObject("CoinSpot", &parent);
    auto& coinJibun = spot.addBehaviour<CoinJibun>();
    GameObject& coin = world.createObject("Coin", &spot);
    coin.setTag(tags::Coin);
    coin.setLocalPosition({0, height, 0});
    engine::MeshRenderer& r = coin.addRenderer();
    r.shape = engine::MeshShape::Coin;
    r.size = {0.32f, 0.32f, 0.06f};
    r.material = palette.coin;
    // Much deeper than the drawn coin, 0.3 against 0.06, so a pickup doesn't depend on meeting the
    // thin disc itself.
    coin.addCollider({0.3f, 0.4f, 0.3f}, {}, true);
    engine::Animator& anim = coin.addAnimator();
    anim.setClip(&gemBobClip);
    coin.addBehaviour<TriggerRelay>().target = &coinJibun;
    coinJibun.jibunGO = &coin;
}

// The cube has no collider, so it can't block or trigger anything. `cube` and `cubeXform` are the
// same object, since a GameObject also carries its own position here.
void addBackgroundCube(World& world, GameObject& parent, BasicPlatformJibun& jibun,
                       const Palette& palette) {
    GameObject& scenery = world.createObject("Scenery", &parent);
    auto& manager = scenery.addBehaviour<BGCubeManager>();
    GameObject& cube = world.createObject("BGCube", &scenery);
    engine::MeshRenderer& r = cube.addRenderer();
    r.size = {0.7f, 0.7f, 0.7f};
    r.material = palette.scenery;
    manager.theJibunBasic = &jibun;
    manager.cube = &cube;
    manager.cubeXform = &cube;
}

// The only kind that gets a background cube; its coin hangs 0.35 above the top face.
GameObject& buildBasic(World& world, const PlatformKit& kit) {
    const Palette& palette = kit.palette;
    const SceneTuning& tuning = kit.tuning;
    Parts p = platformBase(world, "BasicPlatform", 0, palette.basic, kit);
    addCoinSpot(world, *p.root, palette, topOf(tuning) + 0.35f);
    addBackgroundCube(world, *p.root, *p.jibun, palette);
    return *p.root;
}

// A flat shape on top of a platform that tells its kind without colour; drawn only. With a
// window, it lights up while that window is open at this platform.
GameObject& addMark(World& world, GameObject& root, engine::MeshShape shape, Vec3 size, float yaw,
                    const engine::Material* material, const SceneTuning& tuning) {
    GameObject& mark = world.createObject("KindMark", &root);
    mark.presentationOnly = true;
    // Lifts the mark's underside 0.005 off the platform so that the two surfaces don't flicker
    // where they would coincide. An arrow 0.04 thick is centred 0.025 above the top face and spans
    // 0.005 to 0.045.
    mark.setLocalPosition({0, topOf(tuning) + size.y * 0.5f + 0.005f, 0});
    mark.setLocalEulerAngles({0, yaw, 0});
    engine::MeshRenderer& r = mark.addRenderer();
    r.shape = shape;
    r.size = size;
    r.material = material;
    return mark;
}

void addWindowMark(World& world, GameObject& root, engine::MeshShape shape, Vec3 size, float yaw,
                   CueWindow window, const Palette& palette, const SceneTuning& tuning) {
    // Ramps have a material of their own. The same choice goes to the mark and to cue.normal, so
    // the unlit look matches what the mark was first drawn with.
    const engine::Material* look =
        shape == engine::MeshShape::Ramp ? palette.rampMark : palette.mark;
    GameObject& mark = addMark(world, root, shape, size, yaw, look, tuning);
    auto& cue = mark.addBehaviour<WindowCue>();
    cue.window = window;
    cue.mark = mark.renderer();
    cue.normal = look;
    cue.lit = palette.markLit;
    // The reach scales with the platform: a width of 1 gives 1.5.
    cue.reach = tuning.platformSize.x * 1.5f;
}

// Serves real and fake turns, which differ here only in name, number and look; arrow, cue and
// trigger volume are built the same way. `incomingAxis` is the axis of the run that leads in, and
// it alone decides left or right. The volume leaves out the first turnVolumeStart of the platform:
// with a width of 1 and a turnVolumeStart of 0.3, it covers -0.2 to 0.5 along that axis.
GameObject& buildTurn(World& world, const char* name, std::int32_t nombor, const PlatformLook& look,
                      int incomingAxis, const PlatformKit& kit) {
    const Palette& palette = kit.palette;
    const SceneTuning& tuning = kit.tuning;
    Parts p = platformBase(world, name, nombor, look, kit);
    // The arrow points the way out: a right turn leaves a +Z run along +X, a left turn leaves
    // a +X run along +Z.
    const bool right = incomingAxis == 2;
    addWindowMark(world, *p.root, engine::MeshShape::Arrow, {0.62f, 0.04f, 0.62f},
                  right ? 0.0f : -90.0f, right ? CueWindow::TurnRight : CueWindow::TurnLeft,
                  palette, tuning);
    // Left turns are only laid on +X runs and right turns on +Z runs, so the window can open
    // at a fixed place along the incoming run.
    addVolume(*p.root, tuning, incomingAxis,
              -tuning.platformSize.x * 0.5f + tuning.turnVolumeStart);
    return *p.root;
}

GameObject& buildJump(World& world, const char* name, std::int32_t nombor, const PlatformLook& look,
                      bool up, const PlatformKit& kit) {
    const Palette& palette = kit.palette;
    const SceneTuning& tuning = kit.tuning;
    Parts p = platformBase(world, name, nombor, look, kit);
    // Ramp and volume are laid out along local x whatever the direction of the run. That is why
    // jumps carry AlignToHeading, while turns are given an axis when they are built.
    p.root->addBehaviour<AlignToHeading>().theJibunBasic = p.jibun;
    // A ramp that rises along the heading (up) or falls along it (down, the ramp turned round).
    addWindowMark(world, *p.root, engine::MeshShape::Ramp, {0.6f, 0.14f, 0.6f}, up ? 0.0f : 180.0f,
                  up ? CueWindow::JumpUp : CueWindow::JumpDown, palette, tuning);
    // Measured from the near edge: a width of 1 and a jumpVolumeStart of 0.25 give a volume from
    // -0.25 to 0.5.
    addVolume(*p.root, tuning, 0, -tuning.platformSize.x * 0.5f + tuning.jumpVolumeStart);
    return *p.root;
}

GameObject& buildSpike(World& world, const PlatformKit& kit) {
    const Palette& palette = kit.palette;
    const SceneTuning& tuning = kit.tuning;
    Parts p = platformBase(world, "SpikePlatform", 5, palette.spike, kit);
    GameObject& spikes = world.createObject("Spikes", p.root);
    spikes.setTag(tags::DeathZone);
    const Vec3 size{0.8f, 0.45f, 0.8f};
    // The centre height at which the spikes' base rests on the top face, 0.225 above it. The
    // hazard box is placed there from the start, and SpikeCycle gets the same value as
    // raisedHeight, so drawn spikes and box agree when raised.
    const float upY = topOf(tuning) + size.y * 0.5f;
    engine::MeshRenderer& r = spikes.addRenderer();
    r.shape = engine::MeshShape::Spike;
    r.size = size;
    r.material = palette.spikesTell;
    // The DeathZone tag is on this child and not on the root, so the platform's own collider stays
    // ordinary ground.
    engine::BoxCollider& hazard = spikes.addCollider(size, {0, upY, 0});
    // Off at first, so that a new platform has no active hazard before SpikeCycle takes it over.
    hazard.setEnabled(false);
    auto& cycle = spikes.addBehaviour<SpikeCycle>();
    cycle.downSeconds = tuning.spikeDown;
    cycle.tellSeconds = tuning.spikeTell;
    cycle.upSeconds = tuning.spikeUp;
    cycle.holdBackDistance = tuning.spikeHoldBack;
    cycle.raisedHeight = upY;
    cycle.hazard = &hazard;
    cycle.spikes = &r;
    cycle.upMaterial = palette.spikesUp;
    cycle.tellMaterial = palette.spikesTell;
    return *p.root;
}

GameObject& buildPowerUp(World& world, const PlatformKit& kit) {
    const Palette& palette = kit.palette;
    const SceneTuning& tuning = kit.tuning;
    Parts p = platformBase(world, "BasicPlatformPU", 0, palette.powerUp, kit);
    GameObject& piece = world.createObject("PowerUp", p.root);
    // As with coins, the behaviour is on the parent and the gem's relay points back to it, because
    // the trigger volume belongs to the gem.
    auto& trigger = piece.addBehaviour<DisableTriggerJibun>();
    GameObject& gem = world.createObject("Gem", &piece);
    gem.setTag(tags::LevelUpPU);
    gem.setLocalPosition({0, topOf(tuning) + 0.4f, 0});
    engine::MeshRenderer& r = gem.addRenderer();
    r.shape = engine::MeshShape::Diamond;
    r.size = {0.3f, 0.42f, 0.3f};
    r.material = palette.powerUpGem;
    // A little larger than the drawn gem on each axis, for example 0.4 wide against 0.3.
    gem.addCollider({0.4f, 0.5f, 0.4f}, {}, true);
    gem.addAnimator().setClip(&gemBobClip);
    gem.addBehaviour<TriggerRelay>().target = &trigger;
    // A sibling of the gem at the same height, not its child, so the effect doesn't depend on the
    // gem staying active.
    GameObject& burst = world.createObject("Burst", &piece);
    burst.setLocalPosition({0, topOf(tuning) + 0.4f, 0});
    engine::ParticleSystem& ps = burst.addParticles();
    ps.style = engine::ParticleStyle::Burst;
    ps.startColour = {0.4f, 1.0f, 0.6f, 1};
    ps.rate = 60;
    burst.addBehaviour<DisableJibun>().jibunGO = &burst;
    trigger.jibunGO = &gem;
    trigger.ActivationPS = &burst;
    return *p.root;
}

GameObject& buildSideMoving(World& world, const PlatformKit& kit) {
    const Palette& palette = kit.palette;
    const SceneTuning& tuning = kit.tuning;
    Parts p = platformBase(world, "SideMovingPlatform", 0, palette.sideMoving, kit);
    // The first child: the generator turns it across the track before laying the platform.
    GameObject& rail = world.createObject("Rail", p.root);
    // The rail is 0.04 high, so a centre 0.02 up puts its underside flush with the top face. The
    // slider shares that centre but is 0.08 high, so it stands 0.06 above the face.
    rail.setLocalPosition({0, topOf(tuning) + 0.02f, 0});
    engine::MeshRenderer& railLook = rail.addRenderer();
    railLook.size = {1.3f, 0.04f, 0.1f};
    railLook.material = palette.slider;
    GameObject& slider = world.createObject("Slider", &rail);
    engine::MeshRenderer& sliderLook = slider.addRenderer();
    sliderLook.size = {0.28f, 0.08f, 0.28f};
    sliderLook.material = palette.slider;
    // The animation is on the slider, inside the rail's space, so turning the rail also turns the
    // direction of the glide.
    engine::Animator& glideAnim = slider.addAnimator();
    glideAnim.setClip(&sliderClip);
    slider.addBehaviour<ChangeAnimSpeed>().jibunAnim = &glideAnim;
    // Parented to the slider so that the coin travels with it. The slider's origin is already 0.02
    // above the top face, so 0.33 gives the same 0.35 clearance as on a basic platform.
    addCoinSpot(world, slider, palette, 0.33f);
    return *p.root;
}

GameObject& buildCharging(World& world, const PlatformKit& kit) {
    const Palette& palette = kit.palette;
    const SceneTuning& tuning = kit.tuning;
    Parts p = platformBase(world, "ChargingPlatform", 8, palette.charging, kit);
    // Starting at the near edge makes the volume cover the whole platform: a width of 1 gives a
    // length of 1 centred on 0.
    addVolume(*p.root, tuning, 0, -tuning.platformSize.x * 0.5f);
    GameObject& sparkles = world.createObject("ChargeSparkles", p.root);
    sparkles.setLocalPosition({0, topOf(tuning) + 0.1f, 0});
    engine::ParticleSystem& ps = sparkles.addParticles();
    ps.style = engine::ParticleStyle::Rising;
    ps.rate = 30;
    GameObject& rim = world.createObject("RimSpikes", p.root);
    rim.setLocalPosition({0, topOf(tuning) + 0.1f, 0});
    engine::MeshRenderer& rimLook = rim.addRenderer();
    rimLook.shape = engine::MeshShape::Spike;
    rimLook.size = {0.95f, 0.2f, 0.95f};
    rimLook.material = palette.chargingSpikes;
    engine::Animator& rimAnim = rim.addAnimator();
    rimAnim.setClip(&spikeBobClip);
    // The rim spikes start hidden; the charging behaviour below receives both the object and its
    // animator.
    rim.setActive(false);
    // Added after the sparkles and rim exist, because it needs pointers to them. The root's
    // renderer is there already, made by platformBase.
    auto& charge = p.root->addBehaviour<ChargingPlatformJibun>();
    charge.jibunRenderer = p.root->renderer();
    charge.PS = &ps;
    charge.PSGO = &sparkles;
    charge.chargingSpikeGO = &rim;
    charge.chargingSpikeAnim = &rimAnim;
    charge.colorStart = {1.0f, 0.25f, 0.62f, 1};
    charge.colorMiddle = {0.78f, 0.32f, 1.0f, 1};
    charge.colorMiddle2 = {0.38f, 0.42f, 1.0f, 1};
    charge.colorEnd = {0.28f, 0.28f, 0.34f, 1};
    charge.colorPurple = {0.62f, 0.2f, 0.92f, 1};
    // Uses addMark directly, so the bolt has no WindowCue and isn't lit by one.
    addMark(world, *p.root, engine::MeshShape::Bolt, {0.6f, 0.04f, 0.6f}, 0, palette.bolt, tuning);
    return *p.root;
}

} // namespace

// Only the kit's address is captured, so a temporary kit would leave the templates with a dangling
// pointer once the calling expression ends.
PlatformTemplates makePlatformTemplates(const PlatformKit& kit) {
    const PlatformKit* k = &kit;
    PlatformTemplates t;
    // The explicit reference return type is needed in these lambdas: a deduced one would drop the
    // reference and return a GameObject by value instead of the object made in the world.
    t.basic = [k](World& w) -> GameObject& { return buildBasic(w, *k); };
    t.turnRight = [k](World& w) -> GameObject& {
        return buildTurn(w, "BasicPlatformTurnRight", 1, k->palette.turnRight, 2, *k);
    };
    t.turnLeft = [k](World& w) -> GameObject& {
        return buildTurn(w, "BasicPlatformTurnLeft", 2, k->palette.turnLeft, 0, *k);
    };
    t.jumpUp = [k](World& w) -> GameObject& {
        return buildJump(w, "BasicPlatformJump", 3, k->palette.jumpUp, true, *k);
    };
    t.jumpDown = [k](World& w) -> GameObject& {
        return buildJump(w, "BasicPlatformJumpDown", 4, k->palette.jumpDown, false, *k);
    };
    t.spike = [k](World& w) -> GameObject& { return buildSpike(w, *k); };
    t.powerUp = [k](World& w) -> GameObject& { return buildPowerUp(w, *k); };
    t.sideMoving = [k](World& w) -> GameObject& { return buildSideMoving(w, *k); };
    t.charging = [k](World& w) -> GameObject& { return buildCharging(w, *k); };
    // The fakes take the same axes as the real turns, 2 for right and 0 for left, and are told
    // apart by the numbers 6 and 7.
    t.fakeTurnRight = [k](World& w) -> GameObject& {
        return buildTurn(w, "FakePlatformTurnRight", 6, k->palette.fakeTurnRight, 2, *k);
    };
    t.fakeTurnLeft = [k](World& w) -> GameObject& {
        return buildTurn(w, "FakePlatformTurnLeft", 7, k->palette.fakeTurnLeft, 0, *k);
    };
    return t;
}

} // namespace zelk
