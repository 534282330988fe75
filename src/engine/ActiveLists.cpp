/*
 * Keeps ordered lists of what is active, so that a frame need not search every object: started
 * behaviours by hook, and objects with physics, a moving animator or particles. Changes in
 * activity or components update the lists at once, while removed objects stay until
 * forgetRemovedObjects sweeps them out. Entries are plain pointers, so that sweep must run before
 * the objects are destroyed.
 */
#include "engine/ActiveLists.h"

#include "engine/Behaviour.h"
#include "engine/GameObject.h"

namespace engine {

namespace {
// Room for what a scene keeps active at once; the lists grow beyond it if they must.
constexpr std::size_t expectedHookers = 256;
constexpr std::size_t expectedObjects = 2048;

bool hasPhysics(const GameObject& object) {
    return object.rigidBody() || !object.colliders().empty();
}
bool animates(const GameObject& object) {
    return object.animator() && !object.animator()->resting();
}
} // namespace

ActiveLists::ActiveLists()
    : hooks_{OrderedList<Behaviour>(expectedHookers), OrderedList<Behaviour>(expectedHookers),
             OrderedList<Behaviour>(expectedHookers)},
      physics_(expectedObjects), animating_(expectedObjects), particles_(expectedObjects),
      bodies_(16) {}

// Bodies are listed whether active or not: activityChanged leaves this list alone, and only
// removal takes a body out.
void ActiveLists::bodyAdded(GameObject& object) {
    bodies_.insert(object.key_, &object);
}

void ActiveLists::listBehaviour(Behaviour& behaviour) {
    for (std::size_t h = 0; h < hookCount; ++h) {
        // Bit h stands for list h, so a mask of 5 puts the behaviour in lists 0 and 2.
        if (behaviour.hooks_ & (1u << h)) {
            hooks_[h].insert(behaviour.key_, &behaviour);
        }
    }
}

void ActiveLists::unlistBehaviour(Behaviour& behaviour) {
    for (std::size_t h = 0; h < hookCount; ++h) {
        if (behaviour.hooks_ & (1u << h)) {
            hooks_[h].erase(behaviour.key_);
        }
    }
}

void ActiveLists::activityChanged(GameObject& object) {
    if (object.activeInHierarchy_) {
        for (const auto& behaviour : object.behaviours_) {
            // Behaviours that have not started are left out here; behaviourStarted lists them
            // later.
            if (behaviour->started_) {
                listBehaviour(*behaviour);
            }
        }
        componentsChanged(object);
        return;
    }
    for (const auto& behaviour : object.behaviours_) {
        if (behaviour->started_) {
            unlistBehaviour(*behaviour);
        }
    }
    if (hasPhysics(object)) {
        physics_.erase(object.key_);
    }
    // A resting animator may already have been dropped, so this erase can meet a key that is not
    // in the list.
    if (object.animator()) {
        animating_.erase(object.key_);
    }
    if (object.particles()) {
        particles_.erase(object.key_);
    }
}

// Only adds entries; leaving the lists is up to activityChanged and the two sweeps.
void ActiveLists::componentsChanged(GameObject& object) {
    if (!object.activeInHierarchy_) {
        return;
    }
    if (hasPhysics(object)) {
        physics_.insert(object.key_, &object);
    }
    if (animates(object)) {
        animating_.insert(object.key_, &object);
    }
    if (object.particles()) {
        particles_.insert(object.key_, &object);
    }
}

// The way back in for an animator that dropRestingAnimators took out. An inactive object is
// ignored, as activityChanged lists it once it is active again.
void ActiveLists::animatorWoke(GameObject& object) {
    if (object.activeInHierarchy_) {
        animating_.insert(object.key_, &object);
    }
}

void ActiveLists::dropRestingAnimators() {
    animating_.eraseIf([](const GameObject& o) { return o.animator()->resting(); });
}

void ActiveLists::behaviourStarted(Behaviour& behaviour) {
    listBehaviour(behaviour);
}

void ActiveLists::forgetRemovedObjects() {
    for (auto& list : hooks_) {
        list.eraseIf([](const Behaviour& b) { return b.object_->pendingRemoval_; });
    }
    physics_.eraseIf([](const GameObject& o) { return o.pendingRemoval_; });
    animating_.eraseIf([](const GameObject& o) { return o.pendingRemoval_; });
    particles_.eraseIf([](const GameObject& o) { return o.pendingRemoval_; });
    bodies_.eraseIf([](const GameObject& o) { return o.pendingRemoval_; });
}

} // namespace engine
