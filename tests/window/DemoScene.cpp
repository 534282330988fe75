/*
 * Builds the small scene the window tests draw and click through, and hands them pointers and
 * counters to check it by. Loading registers a builder with the world; it makes the materials, the
 * row of platforms, the cube, the camera and the screens. Clicks on the begin and pause buttons
 * switch screens and start or stop the cube's run, while the hold control stops the cube for as
 * long as it is pressed. The shared handles are wiped when a build starts and filled as it goes,
 * so they describe the latest scene.
 */
#include "DemoScene.h"

#include "engine/Behaviour.h"

#include <memory>

namespace demo {

namespace {

using namespace engine;

// One object serves all loads, so a reference kept from an earlier load shows the new scene's
// pointers and its zeroed counters.
DemoHandles handles;

class DemoRun : public Behaviour {
public:
    bool running = false;
    bool held = false;
    void fixedUpdate() override {
        // Holding freezes the cube without ending the run, so letting go moves it on again. The
        // speed is 4 units a second whatever the step length: a step of 0.02 s adds 0.08 to x.
        if (running && !held) {
            GameObject& cube = gameObject();
            cube.setLocalPosition(cube.localPosition() +
                                  Vec3{4.0f * world().time().fixedDeltaTime, 0, 0});
        }
    }
    void appPause(bool paused) override { ++(paused ? handles.appPauses : handles.appResumes); }
};

class DemoFollow : public Behaviour {
public:
    // Must be set before the first lateUpdate, which dereferences it directly; buildDemo sets it
    // as it adds the behaviour.
    GameObject* target = nullptr;
    void lateUpdate() override {
        const Vec3 p = target->position();
        // The offset is along the world's axes and the angles are left alone, so the view slides
        // without turning. With the cube at (0, 0.75, 0) this gives (-6, 9.75, -6), the position
        // buildDemo starts the camera from.
        gameObject().setPosition({p.x - 6, p.y + 9, p.z - 6});
    }
};

void buildDemo(World& world, int platforms) {
    handles = {};
    // Renderers keep pointers to these materials, and many objects share one, so changing a
    // material later changes the look of all its users.
    Material& platform = world.createMaterial("platform", {0.95f, 0.55f, 0.2f, 1});
    Material& touched = world.createMaterial("touched", {0.3f, 0.75f, 0.95f, 1});
    Material& cubeSkin = world.createMaterial("skin", {0.95f, 0.95f, 1.0f, 1});
    Material& gold = world.createMaterial("coin", {1.0f, 0.82f, 0.2f, 1});
    gold.emission = 0.3f;
    Material& spike = world.createMaterial("spike", {0.8f, 0.15f, 0.2f, 1});
    Material& power = world.createMaterial("power", {0.3f, 1.0f, 0.5f, 1});
    power.emission = 0.6f;
    Material& bg = world.createMaterial("bg", {0.35f, 0.3f, 0.6f, 1});

    world.build([&] {
        for (int i = 0; i < platforms; ++i) {
            GameObject& p = world.createObject("Platform");
            // Platforms are 2 wide and 2 apart, so they meet edge to edge: number 3 is centred at
            // x = 6 and spans 5 to 7.
            p.setPosition({static_cast<float>(i) * 2.0f, 0, 0});
            MeshRenderer& r = p.addRenderer();
            r.size = {2, 0.5f, 2};
            // The platforms at x = 0, 2 and 4 look touched from the start, which puts both
            // materials on show; nothing here recolours a platform during a run.
            r.material = i < 3 ? &touched : &platform;
            // Coins sit on platforms 3, 8, 13 and so on, which makes 8 of them for 40 platforms.
            // As children they are placed relative to their platform.
            if (i % 5 == 3) {
                GameObject& coin = world.createObject("Coin", &p);
                coin.setLocalPosition({0, 1.0f, 0});
                MeshRenderer& c = coin.addRenderer();
                c.shape = MeshShape::Coin;
                c.size = {0.6f, 0.6f, 0.12f};
                c.material = &gold;
            }
            // Spikes sit on platforms 5, 12, 19, 26 and 33 when there are 40. Number 33 also has a
            // coin; the shift of 0.6 in z keeps the two apart.
            if (i % 7 == 5) {
                GameObject& s = world.createObject("Spike", &p);
                s.setLocalPosition({0, 0.6f, 0.6f});
                MeshRenderer& c = s.addRenderer();
                c.shape = MeshShape::Spike;
                c.size = {0.5f, 0.7f, 0.5f};
                c.material = &spike;
            }
        }
        GameObject& diamond = world.createObject("PowerUp");
        diamond.setPosition({9, 1.1f, 0});
        MeshRenderer& d = diamond.addRenderer();
        d.shape = MeshShape::Diamond;
        d.size = {0.5f, 0.8f, 0.5f};
        d.material = &power;
        ParticleSystem& ps = diamond.addParticles();
        ps.style = ParticleStyle::Rising;
        ps.startColour = {1, 0.21f, 0.62f, 1};
        ps.age = 1.0f;

        for (int i = 0; i < 12; ++i) {
            GameObject& b = world.createObject("BG");
            // The remainders spread the boxes over three heights and four depths: number 5 lands
            // at (20, -14, 19).
            b.setPosition({static_cast<float>(i) * 6.0f - 10, -8.0f - static_cast<float>(i % 3) * 3,
                           14.0f + static_cast<float>(i % 4) * 5});
            MeshRenderer& r = b.addRenderer();
            r.size = {3, 3, 3};
            r.material = &bg;
        }

        GameObject& cube = world.createObject("Cube");
        cube.setTag("Player");
        cube.setPosition({0, 0.75f, 0});
        MeshRenderer& cr = cube.addRenderer();
        cr.size = {0.8f, 0.8f, 0.8f};
        cr.material = &cubeSkin;
        // The button and hold callbacks below keep a reference to this behaviour, not to the local
        // name, so it must live at the same address for as long as they can be called.
        auto& run = cube.addBehaviour<DemoRun>();
        handles.player = &cube;

        GameObject& cam = world.createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.setEulerAngles({45, 45, 0});
        Camera& c = cam.addCamera();
        c.background = {0.16f, 0.12f, 0.3f, 1};
        cam.addBehaviour<DemoFollow>().target = &cube;
        cam.setPosition({-6, 9.75f, -6});

        GameObject& canvas = world.createObject("Canvas");
        canvas.addUi(UiKind::Canvas, {0, 0, referenceWidth, referenceHeight});

        GameObject& start = world.createObject("StartScreen", &canvas);
        start.addUi(UiKind::Panel, {0, 0, referenceWidth, referenceHeight}).colour = {0, 0, 0,
                                                                                      0.25f};
        GameObject& title = world.createObject("Title", &start);
        UiElement& t = title.addUi(UiKind::Text, {90, 300, 900, 200});
        t.text = "ZELK DRIFT";
        t.fontSize = 140;
        GameObject& begin = world.createObject("Begin", &start);
        UiElement& b = begin.addUi(UiKind::Button, {290, 1300, 500, 160});
        b.colour = {0.2f, 0.8f, 0.5f, 1};
        b.text = "TAP TO PLAY";
        b.fontSize = 64;
        b.action = "BeginGame";
        GameObject& sound = world.createObject("Sound", &start);
        UiElement& sb = sound.addUi(UiKind::Button, {120, 1600, 140, 140});
        sb.sprite = "SoundOn";
        sb.action = "ToggleSound";

        GameObject& runScreen = world.createObject("RunScreen", &canvas);
        runScreen.setActive(false);
        GameObject& hold = world.createObject("Hold", &runScreen);
        UiElement& h = hold.addUi(UiKind::HoldControl, {0, 0, referenceWidth, referenceHeight});
        h.onPress = [&run] {
            run.held = true;
            ++handles.holdPresses;
        };
        h.onRelease = [&run] {
            run.held = false;
            ++handles.holdReleases;
        };
        handles.holdControl = &h;
        GameObject& score = world.createObject("Score", &runScreen);
        UiElement& sc = score.addUi(UiKind::Text, {0, 80, referenceWidth, 140});
        sc.text = "128";
        sc.fontSize = 110;
        GameObject& energy = world.createObject("Energy", &runScreen);
        UiElement& e = energy.addUi(UiKind::Slider, {190, 1760, 700, 50});
        e.colour = {0.3f, 0.9f, 1.0f, 1};
        // The bar lies inside the full-screen hold control's area, so it is kept from being a
        // target for presses itself.
        e.raycastTarget = false;
        e.maxValue = 100;
        e.setValue(70);
        handles.energy = &e;
        GameObject& pause = world.createObject("Pause", &runScreen);
        UiElement& pb = pause.addUi(UiKind::Button, {920, 60, 120, 120});
        pb.sprite = "Pause";
        pb.action = "OpenMenuMastah";
        handles.pauseButton = &pb;

        GameObject& pauseWindow = world.createObject("PauseWindow", &canvas);
        pauseWindow.setActive(false);
        UiElement& pw = pauseWindow.addUi(UiKind::Panel, {140, 560, 800, 800});
        pw.colour = {0.1f, 0.55f, 0.85f, 1};
        GameObject& pausedText = world.createObject("Paused", &pauseWindow);
        UiElement& pt = pausedText.addUi(UiKind::Text, {0, 60, 800, 160});
        pt.text = "PAUSED";
        pt.fontSize = 96;

        handles.startScreen = &start;
        handles.runScreen = &runScreen;
        handles.pauseWindow = &pauseWindow;
        // The screens are looked up through the handles at click time, so the handles must be
        // filled by then and still belong to this scene.
        b.onClick = [&run] {
            handles.startScreen->setActive(false);
            handles.runScreen->setActive(true);
            run.running = true;
        };
        // Stopping the run leaves the held flag as it was; the two are separate, and the cube
        // moves only when it is running and not held.
        pb.onClick = [&run] {
            ++handles.pauseClicks;
            handles.pauseWindow->setActive(true);
            handles.runScreen->setActive(false);
            run.running = false;
        };
    });
}

} // namespace

DemoHandles& loadDemoScene(World& world, int platforms) {
    // The count is captured by value because the world keeps the builder, which may run again
    // after this call has returned.
    world.registerScene(std::string(sceneName), [platforms](World& w) { buildDemo(w, platforms); });
    world.loadScene(sceneName);
    return handles;
}

} // namespace demo
