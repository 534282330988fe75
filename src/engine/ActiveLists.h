#pragma once
// What the frame walks, kept up to date as objects are enabled, disabled, built and removed, so
// that a frame costs what is alive and not what the scene holds:
//   - per hook (fixedUpdate, update, lateUpdate), the behaviours past their first frame, on
//     active objects, whose class overrides that hook
//   - the active objects with a box collider or a rigid body (what the physics step gathers)
//   - the active objects with an animator not at rest, and those with particles (what the
//     frame advances)
//   - every object with a rigid body, active or not (for checks of every body)
// Each list is in the order of World::objects() (creation order), then of the behaviours on an
// object, so a walk calls in exactly the order a walk of every object would.
//
// Objects flagged for removal stay listed until the removal pass takes them out (the walks
// test the flag as a walk of every object did). Not thread-safe.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Behaviour;
class GameObject;

// Items sorted by a unique key. A walk visits, in key order, every item that is in the list
// when the walk reaches its key: one added behind the walk's place is not visited, one added
// ahead of it is, one taken out before the walk reaches it is not.
template <class T> class OrderedList {
public:
    struct Entry {
        std::uint64_t key;
        T* item;
    };

    explicit OrderedList(std::size_t expected) { entries_.reserve(expected); }

    void insert(std::uint64_t key, T* item) {
        const auto at = lowerBound(key);
        if (at != entries_.end() && at->key == key) {
            return;
        }
        entries_.insert(at, Entry{key, item});
        ++version_;
    }
    void erase(std::uint64_t key) {
        const auto at = lowerBound(key);
        if (at == entries_.end() || at->key != key) {
            return;
        }
        entries_.erase(at);
        ++version_;
    }
    template <class Pred> void eraseIf(Pred pred) {
        const auto end = std::remove_if(entries_.begin(), entries_.end(),
                                        [&](const Entry& e) { return pred(*e.item); });
        if (end != entries_.end()) {
            entries_.erase(end, entries_.end());
            ++version_;
        }
    }
    void clear() {
        entries_.clear();
        ++version_;
    }

    template <class F> void walk(F visit) {
        std::uint64_t seen = version_;
        for (std::size_t i = 0; i < entries_.size();) {
            const Entry entry = entries_[i];
            visit(*entry.item);
            if (version_ == seen) {
                ++i;
                continue;
            }
            // The visit changed the list: go on after the key just visited.
            seen = version_;
            i = static_cast<std::size_t>(
                std::upper_bound(entries_.begin(), entries_.end(), entry.key,
                                 [](std::uint64_t k, const Entry& e) { return k < e.key; }) -
                entries_.begin());
        }
    }

    std::size_t size() const { return entries_.size(); }
    // Changes with every insertion and removal.
    std::uint64_t version() const { return version_; }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    typename std::vector<Entry>::iterator lowerBound(std::uint64_t key) {
        return std::lower_bound(entries_.begin(), entries_.end(), key,
                                [](const Entry& e, std::uint64_t k) { return e.key < k; });
    }

    std::vector<Entry> entries_;
    std::uint64_t version_ = 0;
};

// The hooks that have lists; a behaviour's mask says which of them its class overrides.
enum class Hook : std::uint8_t { FixedUpdate, Update, LateUpdate };
constexpr std::size_t hookCount = 3;
constexpr std::uint8_t hookBit(Hook hook) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(hook));
}

class ActiveLists {
public:
    ActiveLists();

    // The object became active or inactive in the hierarchy (its flag already set).
    void activityChanged(GameObject& object);
    // The object gained a collider, a rigid body, an animator or particles.
    void componentsChanged(GameObject& object);
    // The object's animator is no longer at rest.
    void animatorWoke(GameObject& object);
    // Takes out the objects whose animator came to rest.
    void dropRestingAnimators();
    // The object got a rigid body.
    void bodyAdded(GameObject& object);
    // The behaviour's first frame is about to run; its object is active.
    void behaviourStarted(Behaviour& behaviour);
    // Takes out everything of objects flagged for removal.
    void forgetRemovedObjects();

    OrderedList<Behaviour>& hook(Hook which) { return hooks_[static_cast<std::size_t>(which)]; }
    OrderedList<GameObject>& physicsObjects() { return physics_; }
    OrderedList<GameObject>& animatingObjects() { return animating_; }
    OrderedList<GameObject>& particleObjects() { return particles_; }
    const OrderedList<GameObject>& bodyObjects() const { return bodies_; }

private:
    void listBehaviour(Behaviour& behaviour);
    void unlistBehaviour(Behaviour& behaviour);

    OrderedList<Behaviour> hooks_[hookCount];
    OrderedList<GameObject> physics_;
    OrderedList<GameObject> animating_;
    OrderedList<GameObject> particles_;
    OrderedList<GameObject> bodies_;
};

} // namespace engine
