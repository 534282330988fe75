#include "engine/World.h"

#include <algorithm>
#include <cmath>

namespace engine {

RoutineScheduler& Behaviour::routineScheduler() const {
    return world_->routines();
}

void Behaviour::startRoutine(Routine routine) {
    if (!object_ || !object_->activeInHierarchy()) {
        return; // an inactive object cannot run routines; the unstarted frame is freed
    }
    world_->routines().start(*this, std::move(routine));
}

World::World(WorldOptions options)
    : launchSeed_(options.seed), sceneSeed_(options.seed), random_(options.seed),
      ownAudio_(options.audio ? nullptr : new RecordingAudioDevice),
      audio_(options.audio ? options.audio : ownAudio_.get()), routines_(*this), physics_(*this),
      ui_(*this) {
    objects_.reserve(2048);
    pendingStarts_.reserve(2048);
    startsRunning_.reserve(2048);
    changedPlacements_.reserve(2048);
    materials_.reserve(256);
    sceneValues_.reserve(16);
}

void notifyPlacementChanged(World& world, GameObject& object) {
    world.placementChanged(object);
}

void notifyCollidersMoved(World& world, GameObject& object) {
    world.physics().collidersMoved(object);
}

void World::trackPlacementChanges(bool on) {
    trackingPlacements_ = on;
    changedPlacements_.clear();
    for (auto& object : objects_) {
        object->placementChanged_ = on;
        if (on) {
            changedPlacements_.push_back(object.get());
        }
    }
}

World::~World() {
    routines_.stopAll();
    ui_.clear();
    physics_.clear();
    objects_.clear();
}

GameObject& World::createObject(std::string_view name, GameObject* parent) {
    ZELK_EXPECT(observing_ == 0, "an observer of the world creates no objects");
    objects_.push_back(
        std::unique_ptr<GameObject>(new (blocks_) GameObject(*this, internName(name))));
    GameObject& object = *objects_.back();
    object.key_ = ++objectsMade_ << 16;
    object.hooksReady_ = !building();
    if (rootSwitchedOff_) {
        ZELK_EXPECT(!parent, "a tree built switched off starts at its root");
        rootSwitchedOff_ = false;
        // Nothing lists it yet: it has no components.
        object.activeSelf_ = false;
        object.activeInHierarchy_ = false;
    }
    object.notePlacementChange();
    if (parent) {
        object.setParent(parent);
    }
    return object;
}

std::size_t World::beginBuild() {
    ++buildDepth_;
    return objects_.size();
}

void World::endBuild(std::size_t first) {
    if (--buildDepth_ > 0) {
        return; // the outermost build fires the hooks
    }
    // A hook below may remove objects; outside a frame that must still wait until the hooks
    // have finished walking the new objects.
    ++hookPassDepth_;
    const std::size_t end = objects_.size();
    for (std::size_t i = first; i < end; ++i) {
        objects_[i]->hooksReady_ = true;
    }
    for (std::size_t i = first; i < end; ++i) {
        GameObject& object = *objects_[i];
        for (std::size_t b = 0; b < object.behaviours_.size(); ++b) {
            Behaviour& behaviour = *object.behaviours_[b];
            if (!behaviour.createdDone_) {
                behaviour.createdDone_ = true;
                behaviour.created();
            }
        }
    }
    for (std::size_t i = first; i < end; ++i) {
        GameObject& object = *objects_[i];
        if (object.activeInHierarchy_) {
            object.runEnabledHooks(); // particles keep the age the build gave them
        }
    }
    if (--hookPassDepth_ == 0 && !inFrame_) {
        removePending();
    }
}

GameObject& World::instantiate(const Template& factory) {
    const std::size_t first = beginBuild();
    GameObject& root = factory(*this);
    endBuild(first);
    return root;
}

void World::destroy(GameObject& object) {
    ZELK_EXPECT(observing_ == 0, "an observer of the world removes no objects");
    if (object.pendingRemoval_) {
        return;
    }
    // The whole tree is flagged before anything is removed: outside a frame the removal below
    // frees the objects whose child lists this walks.
    flagForRemoval(object);
    removalsPending_ = true;
    // During a removal pass this only flags: the pass picks it up.
    if (!inFrame_ && buildDepth_ == 0 && hookPassDepth_ == 0) {
        removePending();
    }
}

void World::flagForRemoval(GameObject& object) {
    object.pendingRemoval_ = true;
    if (!object.colliders_.empty() || object.body_) {
        physics_.boxesChanged(object);
    }
    for (GameObject* child : object.children_) {
        if (!child->pendingRemoval_) {
            flagForRemoval(*child);
        }
    }
}

GameObject* World::findWithTag(std::string_view tag) const {
    for (const auto& object : objects_) {
        if (object->activeInHierarchy_ && !object->pendingRemoval_ && object->tag_ == tag) {
            return object.get();
        }
    }
    return nullptr;
}

std::string_view World::internTag(std::string_view tag) {
    auto it = internedTags_.find(tag);
    if (it == internedTags_.end()) {
        it = internedTags_.emplace(tag).first;
    }
    return *it;
}

const std::string& World::internName(std::string_view name) {
    auto it = internedNames_.find(name);
    if (it == internedNames_.end()) {
        it = internedNames_.emplace(name).first;
    }
    return *it;
}

Material& World::createMaterial(std::string name, Colour colour) {
    std::unique_ptr<Material> material(new (blocks_) Material());
    material->name = std::move(name);
    material->colour = colour;
    materials_.push_back(std::move(material));
    return *materials_.back();
}

void World::registerScene(std::string name, SceneFactory factory) {
    for (auto& [existing, f] : scenes_) {
        if (existing == name) {
            f = std::move(factory);
            return;
        }
    }
    scenes_.emplace_back(std::move(name), std::move(factory));
}

bool World::loadScene(std::string_view name) {
    ZELK_EXPECT(observing_ == 0, "an observer of the world loads no scene");
    const auto it = std::find_if(scenes_.begin(), scenes_.end(),
                                 [&](const auto& entry) { return entry.first == name; });
    if (it == scenes_.end()) {
        log_.write("No scene named " + std::string(name));
        return false;
    }
    if (inFrame_) {
        requestedScene_ = it->first;
        sceneRequested_ = true;
    } else {
        doLoadScene(it->first);
    }
    return true;
}

void World::unloadScene() {
    // Everything not kept goes: its routines end, active behaviours are told they stop.
    for (auto& object : objects_) {
        GameObject* root = object.get();
        while (root->parent_) {
            root = root->parent_;
        }
        if (!root->kept_) {
            object->pendingRemoval_ = true;
            physics_.layoutChanged();
        }
    }
    removalsPending_ = true;
    removePending();
    materials_.clear();
    sceneValues_.clear();
    ui_.clear();
    physics_.clear();
    // The removal took the pending starts of what went; a kept object's start still comes.
}

void World::doLoadScene(const std::string& name) {
    const auto it = std::find_if(scenes_.begin(), scenes_.end(),
                                 [&](const auto& entry) { return entry.first == name; });
    if (it == scenes_.end()) {
        return;
    }
    unloadScene();
    // Kept UI elements stay registered.
    for (auto& object : objects_) {
        if (object->ui_) {
            ui_.registerElement(*object->ui_);
        }
    }
    sceneName_ = name;
    ++sceneLoads_;
    constexpr std::uint64_t sceneStream = 0x5CE7E;
    sceneSeed_ = chosenSceneSeed_   ? *chosenSceneSeed_
                 : sceneLoads_ == 1 ? launchSeed_
                                    : Random::streamSeed(launchSeed_, sceneStream,
                                                         static_cast<std::uint64_t>(sceneLoads_));
    random_.reseed(sceneSeed_);
    drawing_ = &random_;
    if (inputObserver_) {
        const ObserverLock lock(*this);
        inputObserver_->sceneLoading();
    }
    const std::size_t first = beginBuild();
    it->second(*this);
    endBuild(first);
}

void World::queueStart(Behaviour& behaviour) {
    if (behaviour.started_ || behaviour.startPending_) {
        return;
    }
    behaviour.startPending_ = true;
    pendingStarts_.push_back(&behaviour);
}

void World::runPendingStarts() {
    while (!pendingStarts_.empty()) {
        startsRunning_.swap(pendingStarts_);
        for (Behaviour* behaviour : startsRunning_) {
            behaviour->startPending_ = false;
            if (behaviour->started_ || behaviour->object_->pendingRemoval_) {
                continue;
            }
            if (!behaviour->object_->activeInHierarchy_) {
                continue; // queued again when the object is next enabled
            }
            behaviour->started_ = true;
            activeLists_.behaviourStarted(*behaviour);
            behaviour->start();
        }
        startsRunning_.clear();
    }
}

double World::momentOf(double gameTime) const {
    const double span = time_.time - anchorGameTime_;
    const auto frame = static_cast<double>(frameMicros_);
    if (!(span > 0)) {
        return frame;
    }
    return anchorMicros_ + (gameTime - anchorGameTime_) * (frame - anchorMicros_) / span;
}

void World::fixedSteps() {
    const double stepLength = static_cast<double>(time_.fixedDeltaTime);
    anchorMicros_ = 0;
    anchorGameTime_ = time_.time - static_cast<double>(time_.deltaTime);
    std::uint32_t step = 0;
    while (time_.fixedTime + stepLength <= time_.time) {
        if (fixedStepBudget_ == 0 || time_.fixedTime + stepLength == time_.fixedTime) {
            // Spent, or a clock so large that a step no longer moves it: never loop for ever.
            fixedStepBudgetSpent_ = true;
            break;
        }
        if (fixedStepBudget_ > 0) {
            --fixedStepBudget_;
        }
        // A press made by the moment this step ends acts in it, as if made between steps.
        const auto moment = std::llround(momentOf(time_.fixedTime + stepLength));
        if (ui_.handOverBeforeStep(++step, moment)) {
            runPendingStarts();
        }
        const float scaleBefore = time_.timeScale;
        time_.inFixedStep = true;
        time_.fixedTime += stepLength;
        ++time_.fixedStepCount;
        forEachListedBehaviour(Hook::FixedUpdate, [](Behaviour& b) { b.fixedUpdate(); });
        physics_.step(time_.fixedDeltaTime);
        time_.inFixedStep = false;
        if (time_.timeScale != scaleBefore) {
            anchorMicros_ = momentOf(time_.fixedTime);
            anchorGameTime_ = time_.fixedTime;
            rescaleRestOfFrame(scaleBefore);
        }
        if (fixedStepObserver_) {
            const ObserverLock lock(*this);
            fixedStepObserver_();
        }
        runPendingStarts();
    }
    time_.inFixedStep = false;
}

void World::rescaleRestOfFrame(float scaleBefore) {
    // The frame's game time after this step was reckoned at the old scale; the real time it
    // stands for passes at the new one. Without this, a game over in a step would let the rest
    // of the frame run at full speed, and a wait begun in that step (counted from the step's
    // clock) would already be over when the frame's routines run.
    const double frameStart = time_.time - static_cast<double>(time_.deltaTime);
    double rest = time_.time - time_.fixedTime;
    if (scaleBefore > 0) {
        rest *= static_cast<double>(time_.timeScale) / static_cast<double>(scaleBefore);
    }
    double end = time_.fixedTime + std::max(rest, 0.0);
    end = std::min(end, frameStart + static_cast<double>(time_.maximumDeltaTime));
    time_.time = std::max(end, time_.fixedTime);
    time_.deltaTime = static_cast<float>(time_.time - frameStart);
}

void World::advanceAnimators() {
    // Each object's animator and particles are its own: the two walks may come one after the
    // other. Animators at rest are not in the list; those that come to rest now leave it.
    bool rested = false;
    for (const auto& entry : activeLists_.animatingObjects().entries()) {
        GameObject* object = entry.item;
        if (object->activeInHierarchy_) {
            object->animator_->advance(*object, time_.deltaTime, time_.unscaledDeltaTime);
            rested |= object->animator_->resting();
        }
    }
    if (rested) {
        activeLists_.dropRestingAnimators();
    }
    for (const auto& entry : activeLists_.particleObjects().entries()) {
        GameObject* object = entry.item;
        if (object->activeInHierarchy_) {
            object->particles_->age += time_.deltaTime;
        }
    }
}

void World::runFrame(float realDeltaTime) {
    if (!(realDeltaTime > 0) || !std::isfinite(realDeltaTime)) {
        realDeltaTime = 0;
    }
    // What rounding leaves over goes into the next frame, so that real time adds up: thirty
    // frames of 1/30 s are one second, not 30 x 33333 microseconds.
    const double exact = std::min(static_cast<double>(realDeltaTime) * 1e6 + microsCarry_,
                                  static_cast<double>(maxFrameMicros));
    const double micros = std::max(std::round(exact), 0.0);
    microsCarry_ = exact - micros;
    runFrameMicros(static_cast<std::int64_t>(micros));
}

void World::runFrameMicros(std::int64_t micros) {
    micros = std::clamp<std::int64_t>(micros, 0, maxFrameMicros);
    if (inputObserver_) {
        const ObserverLock lock(*this);
        inputObserver_->frameStarting(micros, input_);
    }
    const auto realDeltaTime = static_cast<float>(static_cast<double>(micros) / 1e6);
    frameMicros_ = micros;
    inFrame_ = true;
    ++time_.frameCount;
    time_.unscaledDeltaTime = realDeltaTime;
    time_.unscaledTime += realDeltaTime;
    ZELK_EXPECT(time_.timeScale >= 0, "game time runs forward: the time scale is never negative");
    ZELK_EXPECT(time_.fixedDeltaTime > 0, "a fixed step lasts some time");
    float gameDelta = realDeltaTime * time_.timeScale;
    if (gameDelta > time_.maximumDeltaTime) {
        gameDelta = time_.maximumDeltaTime;
    }
    time_.deltaTime = gameDelta;
    time_.time += gameDelta;

    runPendingStarts();
    mainThread_.drain();
    runPendingStarts();
    fixedSteps();
    ui_.processEvents();
    runPendingStarts();

    forEachListedBehaviour(Hook::Update, [](Behaviour& b) { b.update(); });
    routines_.resumeDue();
    advanceAnimators();
    forEachListedBehaviour(Hook::LateUpdate, [](Behaviour& b) { b.lateUpdate(); });

    removePending();
    inFrame_ = false;
    if (inputObserver_) {
        const ObserverLock lock(*this);
        inputObserver_->frameEnded();
    }
    if (sceneRequested_) {
        sceneRequested_ = false;
        loadingAtFrameEnd_ = true;
        doLoadScene(requestedScene_);
        loadingAtFrameEnd_ = false;
        // The front end draws once this returns: the new scene is never drawn as built, only
        // as its first-frame hooks leave it.
        runStartsAsAtFrameEnd();
    }
}

void World::runStartsAsAtFrameEnd() {
    inFrame_ = true;
    runPendingStarts();
    removePending();
    inFrame_ = false; // a load a start hook asks for waits for the end of the next frame
}

void World::appPause(bool paused) {
    if (inputObserver_) {
        const ObserverLock lock(*this);
        inputObserver_->appPaused(paused);
    }
    forEachActiveBehaviour(false, [paused](Behaviour& b) { b.appPause(paused); });
}

void World::removeNow(GameObject& object) {
    if (object.activeInHierarchy_ && object.hooksReady_) {
        object.activeInHierarchy_ = false;
        object.becameInactive(); // ends its routines, then its disabled hooks
    }
}

void World::removePending() {
    // A disabled hook below may remove more objects, also ones the walk has passed: they are
    // flagged, and the walk goes round again until no hook removed anything new. Removals
    // asked for meanwhile (outside a frame, or at the end of a build) only flag: another
    // removal must not start while this one walks the objects.
    if (!removalsPending_ || removing_) {
        return;
    }
    removing_ = true;
    while (removalsPending_) {
        removalsPending_ = false;
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            if (objects_[i]->pendingRemoval_) {
                removeNow(*objects_[i]);
            }
        }
    }
    // One pass each over the routines, contacts and UI elements for all removed objects.
    routines_.stopAllOfRemovedObjects();
    activeLists_.forgetRemovedObjects();
    changedPlacements_.erase(std::remove_if(changedPlacements_.begin(), changedPlacements_.end(),
                                            [](GameObject* o) { return o->pendingRemoval_; }),
                             changedPlacements_.end());
    physics_.forgetRemovedObjects();
    ui_.forgetRemovedObjects();
    // Detach survivors from removed parents (a kept root never has a removed parent).
    for (auto& object : objects_) {
        if (!object->pendingRemoval_ && object->parent_ && object->parent_->pendingRemoval_) {
            object->parent_ = nullptr;
            object->notePositionChange(); // placed from its own position alone now
        }
    }
    for (auto& object : objects_) {
        if (object->pendingRemoval_ && object->parent_ && !object->parent_->pendingRemoval_) {
            auto& siblings = object->parent_->children_;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), object.get()),
                           siblings.end());
        }
    }
    pendingStarts_.erase(std::remove_if(pendingStarts_.begin(), pendingStarts_.end(),
                                        [](Behaviour* b) { return b->object_->pendingRemoval_; }),
                         pendingStarts_.end());
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const auto& object) { return object->pendingRemoval_; }),
                   objects_.end());
    removing_ = false;
}

} // namespace engine
