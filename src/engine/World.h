#pragma once
// The world: every scene object, the clocks, physics, routines, UI, audio and random numbers of
// one running game. Explicit, so tests make as many as they like.
//
// One frame, in this order:
//   1. pending first-frame hooks (start) and the main-thread queue
//   2. fixed steps, while a whole step of game time is due: the presses and releases of the
//      hold control made by the step's moment (UiSystem::handOverBeforeStep), fixedUpdate
//      hooks, the physics step, contact messages, the fixed-step observer; then pending starts
//      of objects enabled during the steps. A time scale set in a step applies from that step
//      on: the frame's game time still ahead of it is reckoned again at the new scale
//   3. input: the queued pointer events not handed over before a step (press, release, clicks)
//   4. update hooks
//   5. routines whose waits are due; animators advance
//   6. lateUpdate hooks
//   7. end of frame: removals, then a requested scene load and the new scene's first-frame
//      hooks, so no front end ever draws a loaded scene as built. A kept object whose start
//      had not come yet still gets it after the load.
// Drawing is the front end's, after runFrame returns.
//
// Random numbers: each scene load reseeds the world's generator with the scene's seed (the
// launch seed for the first load, a stream of it per later load, or a chosen seed), so
// everything a scene draws follows from its seed and what happens in it.
//
// Templates are factories: a function that builds a fresh object tree and returns its root.
// While a tree is being built no hook fires; when it is done, every behaviour in it gets
// `created`, then the active ones `enabled`.

#include "engine/Contract.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/InputObserver.h"
#include "engine/LaunchStatics.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/Ui.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace engine {

using Template = std::function<GameObject&(World&)>;
using SceneFactory = std::function<void(World&)>;

struct WorldOptions {
    std::uint64_t seed = 1;
    AudioDevice* audio = nullptr; // null: a recording device owned by the world
};

class World : private RoutineScheduler::Clock {
    struct SceneDatum {
        ENGINE_BLOCK_POOLED
        virtual ~SceneDatum() = default;
    };
    template <class T> struct SceneValue final : SceneDatum {
        explicit SceneValue(T v) : value(std::move(v)) {}
        T value;
    };

public:
    explicit World(WorldOptions options = {});
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Objects.
    // The name is kept once per world (internName), so a scene built again names its objects
    // without allocating.
    GameObject& createObject(std::string_view name, GameObject* parent = nullptr);
    GameObject& instantiate(const Template& factory);
    // Builds objects without firing hooks until the outermost build ends.
    template <class F> void build(F&& buildObjects) {
        const std::size_t first = beginBuild();
        buildObjects();
        endBuild(first);
    }
    // The same for one tree that starts switched off: its root, which must be the first object
    // `makeTree` creates and the one it returns, is made disabled, so nothing under it is ever
    // listed as active (as a tree switched off once built would be, without the listing).
    template <class F> GameObject& buildSwitchedOff(F&& makeTree) {
        const std::size_t first = beginBuild();
        rootSwitchedOff_ = true;
        GameObject& root = makeTree();
        rootSwitchedOff_ = false;
        ZELK_EXPECT(first < objects_.size() && objects_[first].get() == &root,
                    "a tree built switched off returns the first object it made");
        endBuild(first);
        return root;
    }
    // Removed at the end of the frame (with its children); outside a frame, once the current
    // build and its hooks are done. An object removed by a disabled hook of another removal
    // goes with that removal.
    void destroy(GameObject& object);
    // The first active object with this tag, in creation order.
    GameObject* findWithTag(std::string_view tag) const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    std::string_view internTag(std::string_view tag);
    // The world's one copy of an object name, made at its first use and kept with the world.
    const std::string& internName(std::string_view name);

    // Materials live as long as the scene.
    Material& createMaterial(std::string name, Colour colour);
    // A value that lives as long as the scene, as its materials do (what its templates build
    // from), in the world's blocks: a scene built again keeps it without allocating.
    template <class T> T& keepWithScene(T value) {
        auto* held = new (blocks_) SceneValue<T>(std::move(value));
        sceneValues_.emplace_back(held);
        return held->value;
    }

    // Scenes.
    void registerScene(std::string name, SceneFactory factory);
    // During a frame the load happens at the end of it; outside a frame, at once. False when no
    // scene of that name is registered.
    bool loadScene(std::string_view name);
    const std::string& sceneName() const { return sceneName_; }
    std::int64_t sceneLoads() const { return sceneLoads_; }
    // While a scene builds: whether it is loaded at the end of a frame, where its first-frame
    // hooks run right after the load (else they run at the next frame's start).
    bool loadingAtFrameEnd() const { return loadingAtFrameEnd_; }
    // Outside a frame: runs the pending first-frame hooks now, as the end of a frame does after
    // the load it makes (a replay of a scene loaded so starts it the same way).
    void runStartsAsAtFrameEnd();

    // The frame loop. Frame lengths are taken in whole microseconds, at most maxFrameMicros, so
    // that a frame's length as recorded is the length the world ran. runFrame rounds the length
    // it is given to whole microseconds, carrying the remainder into the next frame.
    static constexpr std::int64_t maxFrameMicros = 10'000'000;
    void runFrame(float realDeltaTime);
    void runFrameMicros(std::int64_t micros);
    // The app went to the background (true) or came back (false).
    void appPause(bool paused);

    // A cap on the fixed steps still to be taken (a re-simulation gives its replay's own share,
    // so no input can keep the frame loop stepping for ever); negative: none. Once it is spent,
    // frames take no more fixed steps and fixedStepBudgetSpent() is true (as it is, budget or
    // not, when the clock has grown so large that a step would not move it).
    void setFixedStepBudget(std::int64_t steps) { fixedStepBudget_ = steps; }
    bool fixedStepBudgetSpent() const { return fixedStepBudgetSpent_; }

    // The observers below only watch: while one runs the world is locked, and creating,
    // removing objects or loading a scene breaks a checked rule.
    //
    // One observer of the inputs (null: none); setting a second one while the first is set
    // breaks a checked rule. It must outlive the world or be removed first.
    void setInputObserver(InputObserver* observer) {
        ZELK_EXPECT(!observer || !inputObserver_ || observer == inputObserver_,
                    "the world has one input observer: remove the one it has first");
        inputObserver_ = observer;
    }
    InputObserver* inputObserver() const { return inputObserver_; }

    // Called after every fixed step's physics step and contact messages, before the next step;
    // for checks that must see every step (the invariant checker). One observer; an empty
    // function removes it.
    void setFixedStepObserver(std::function<void()> observer) {
        ZELK_EXPECT(!observer || !fixedStepObserver_,
                    "the world has one fixed-step observer: remove the one it has first");
        fixedStepObserver_ = std::move(observer);
    }
    // Held while an observer runs (the UI's click listener is one too).
    class ObserverLock {
    public:
        explicit ObserverLock(World& world) : world_(world) { ++world_.observing_; }
        ~ObserverLock() { --world_.observing_; }
        ObserverLock(const ObserverLock&) = delete;
        ObserverLock& operator=(const ObserverLock&) = delete;

    private:
        World& world_;
    };

    // Placement changes, for checks that look only at what may have changed (the invariant
    // checker): from this call on, every object counts as changed once, then again each time
    // its local position or angles are written, its parent changes, or an ancestor's angles or
    // parent change. One consumer; false stops the tracking.
    void trackPlacementChanges(bool on);
    // Visits the objects changed since the last call, in creation order (those flagged for
    // removal left out), and forgets them.
    template <class Visit> void takePlacementChanges(Visit visit) {
        std::sort(changedPlacements_.begin(), changedPlacements_.end(),
                  [](const GameObject* a, const GameObject* b) { return a->key_ < b->key_; });
        for (GameObject* object : changedPlacements_) {
            object->placementChanged_ = false;
            if (!object->pendingRemoval_) {
                visit(*object);
            }
        }
        changedPlacements_.clear();
    }
    // Every object with a rigid body, active or not, in creation order.
    const OrderedList<GameObject>& bodyObjects() const { return activeLists_.bodyObjects(); }

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    // The generator draws come from: the scene's, or the stream a DrawingFrom has put in place.
    Random& random() { return *drawing_; }
    std::uint64_t launchSeed() const { return launchSeed_; }
    // The seed the current scene's generator started from.
    std::uint64_t sceneSeed() const { return sceneSeed_; }
    // Every later scene load starts its generator from `seed` (a run that must lay a given
    // track: the day's run, a replay); none: from the launch's stream again.
    void setSceneSeed(std::optional<std::uint64_t> seed) { chosenSceneSeed_ = seed; }

    // While it lives, the world's draws come from `stream`; scopes nest.
    class DrawingFrom {
    public:
        DrawingFrom(World& world, Random& stream)
            : world_(world), previous_(std::exchange(world.drawing_, &stream)) {}
        ~DrawingFrom() { world_.drawing_ = previous_; }
        DrawingFrom(const DrawingFrom&) = delete;
        DrawingFrom& operator=(const DrawingFrom&) = delete;

    private:
        World& world_;
        Random* previous_;
    };
    Log& log() { return log_; }
    PhysicsWorld& physics() { return physics_; }
    RoutineScheduler& routines() { return routines_; }
    UiSystem& ui() { return ui_; }
    Input& input() { return input_; }
    AudioDevice& audio() { return *audio_; }
    MainThreadQueue& mainThread() { return mainThread_; }
    LaunchStatics& statics() { return statics_; }

    // Internal, for GameObject.
    bool building() const { return buildDepth_ > 0; }
    std::uint64_t nextColliderId() { return ++colliderIds_; }
    void queueStart(Behaviour& behaviour);
    ActiveLists& activeLists() { return activeLists_; }
    BlockPool& blocks() { return blocks_; }
    void placementChanged(GameObject& object) {
        if (trackingPlacements_) {
            changedPlacements_.push_back(&object);
        }
    }
    void registerNewUi(UiElement& element) { ui_.registerNewElement(element); }

private:
    double now() const override { return time_.now(); }
    std::int64_t frame() const override { return time_.frameCount; }

    // Calls `hook` on every behaviour of the objects active now (and, with `startedOnly`, past
    // their first frame). Objects made during the walk wait for the next one; a behaviour whose
    // object an earlier hook switched off is skipped.
    template <class Hook> void forEachActiveBehaviour(bool startedOnly, Hook hook) {
        const std::size_t count = objects_.size();
        for (std::size_t i = 0; i < count; ++i) {
            GameObject& object = *objects_[i];
            if (!object.activeInHierarchy_ || object.pendingRemoval_) {
                continue;
            }
            for (std::size_t b = 0; b < object.behaviours_.size(); ++b) {
                Behaviour& behaviour = *object.behaviours_[b];
                if ((!startedOnly || behaviour.started_) && object.activeInHierarchy_) {
                    hook(behaviour);
                }
            }
        }
    }
    // The same walk as forEachActiveBehaviour(true, ...) for a listed hook, over the behaviours
    // that override it: an object flagged for removal before the walk reaches it is skipped
    // (one its own behaviour flags keeps its later behaviours), one switched off is left out.
    template <class Call> void forEachListedBehaviour(engine::Hook which, Call call) {
        const GameObject* entered = nullptr;
        bool skip = false;
        activeLists_.hook(which).walk([&](Behaviour& behaviour) {
            GameObject& object = *behaviour.object_;
            if (&object != entered) {
                entered = &object;
                skip = object.pendingRemoval_;
            }
            if (!skip && object.activeInHierarchy_) {
                call(behaviour);
            }
        });
    }
    std::size_t beginBuild();
    void endBuild(std::size_t firstNewObject);
    void runPendingStarts();
    void fixedSteps();
    // Where game time `gameTime` of the running frame falls in its stretch of real time, in
    // microseconds from its start.
    double momentOf(double gameTime) const;
    void rescaleRestOfFrame(float scaleBefore);
    void advanceAnimators();
    void flagForRemoval(GameObject& object);
    void removePending();
    void unloadScene();
    void doLoadScene(const std::string& name);
    void removeNow(GameObject& object);

    // First, so it goes last: the objects, their behaviours and components live in its blocks.
    BlockPool blocks_;
    Time time_;
    std::uint64_t launchSeed_;
    std::uint64_t sceneSeed_;
    std::optional<std::uint64_t> chosenSceneSeed_;
    Random random_;
    Random* drawing_ = &random_;
    InputObserver* inputObserver_ = nullptr;
    double microsCarry_ = 0;
    // The running frame's real length, and the point of its stretch (microseconds in, game
    // time) from which the rest maps linearly onto its game time: the start, or the last step
    // that changed the time scale.
    std::int64_t frameMicros_ = 0;
    double anchorMicros_ = 0;
    double anchorGameTime_ = 0;
    std::int64_t fixedStepBudget_ = -1;
    bool fixedStepBudgetSpent_ = false;
    bool loadingAtFrameEnd_ = false;
    Log log_;
    std::unique_ptr<RecordingAudioDevice> ownAudio_;
    AudioDevice* audio_;
    RoutineScheduler routines_;
    PhysicsWorld physics_;
    UiSystem ui_;
    Input input_;
    MainThreadQueue mainThread_;
    LaunchStatics statics_;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::uint64_t objectsMade_ = 0;
    ActiveLists activeLists_;
    std::vector<GameObject*> changedPlacements_;
    bool trackingPlacements_ = false;
    std::vector<std::unique_ptr<Material>> materials_;
    std::vector<std::unique_ptr<SceneDatum>> sceneValues_;
    std::vector<Behaviour*> pendingStarts_;
    std::vector<Behaviour*> startsRunning_;
    std::set<std::string, std::less<>> internedTags_;
    struct NameHash {
        using is_transparent = void;
        // The length and the first and last eight bytes: a scene hashes hundreds of names at
        // each load, and its names that share both ends and length are few.
        std::size_t operator()(std::string_view name) const noexcept {
            std::uint64_t h = name.size() * 0x9e3779b97f4a7c15ull;
            const auto mix = [&h](std::uint64_t bytes) { h = (h ^ bytes) * 0x100000001b3ull; };
            if (name.size() >= 8) {
                std::uint64_t front = 0;
                std::uint64_t back = 0;
                std::memcpy(&front, name.data(), 8);
                std::memcpy(&back, name.data() + name.size() - 8, 8);
                mix(front);
                mix(back);
            } else {
                for (const char c : name) {
                    mix(static_cast<unsigned char>(c));
                }
            }
            return static_cast<std::size_t>(h ^ (h >> 29));
        }
    };
    std::unordered_set<std::string, NameHash, std::equal_to<>> internedNames_;
    std::vector<std::pair<std::string, SceneFactory>> scenes_;
    std::string sceneName_;
    std::string requestedScene_;
    bool sceneRequested_ = false;
    bool removalsPending_ = false;
    bool removing_ = false; // removePending is walking the objects
    bool inFrame_ = false;
    int buildDepth_ = 0;
    bool rootSwitchedOff_ = false; // the next object made is a switched-off tree's root
    int hookPassDepth_ = 0;
    int observing_ = 0; // observers running (ObserverLock)
    std::uint64_t colliderIds_ = 0;
    std::function<void()> fixedStepObserver_;
    std::int64_t sceneLoads_ = 0;
};

} // namespace engine
