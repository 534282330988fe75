#pragma once
// A scene object: name, tag, its own enabled flag, a parent and children, a placement and the
// components the game uses. Active in the hierarchy means it and all its parents are enabled.
//
// Placement: the world position is the parent's world position plus the local position and the
// animation offset, turned by the parent's world yaw. Rotation is kept as angles in degrees;
// only the yaw turns children and boxes (the renderer uses all three).
//
// Tags are string views: give a literal (they are compared by content), or a string interned
// by World::internTag.

#include "engine/ActiveLists.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Behaviour.h"
#include "engine/BlockPool.h"
#include "engine/Math.h"
#include "engine/Physics.h"
#include "engine/Rendering.h"
#include "engine/Ui.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class World;
// Declared again here so the inline placement setters can reach them without World.h.
void notifyPlacementChanged(World& world, GameObject& object);
void notifyCollidersMoved(World& world, GameObject& object);

class GameObject {
public:
    ENGINE_BLOCK_POOLED
    // `name` is the world's kept copy (World::internName): it outlives the object.
    GameObject(World& world, const std::string& name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    World& world() const { return *world_; }
    const std::string& name() const { return *name_; }

    std::string_view tag() const { return tag_; }
    void setTag(std::string_view tag) { tag_ = tag; }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    GameObject* parent() const { return parent_; }
    const PooledVector<GameObject*>& children() const { return children_; }
    GameObject* child(std::size_t index) const {
        return index < children_.size() ? children_[index] : nullptr;
    }
    void setParent(GameObject* parent);

    // Placement.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        notePlacementChange();
        notePositionChange();
    }
    Vec3 position() const;
    void setPosition(Vec3 world);
    void setLocalEulerAngles(Vec3 degrees);
    Vec3 eulerAngles() const; // world: the parents' yaw added
    void setEulerAngles(Vec3 worldDegrees);
    float worldYaw() const;
    // Added to the local position (the animator's clip writes it).
    Vec3 animationOffset() const { return animationOffset_; }
    void setAnimationOffset(Vec3 offset) {
        if (std::memcmp(&offset, &animationOffset_, sizeof offset) != 0) { // -0 is a change
            animationOffset_ = offset;
            notePositionChange();
            if (animator_) {
                animator_->offsetOverwritten(); // unless its own clip wrote it
            }
        }
    }
    // Counts the changes of the world position and yaw of this object, which a change of one
    // of its parents' makes too: a value worked out from them holds while this stays the same.
    std::uint64_t placementVersion() const { return placementVersion_; }

    // Behaviours.
    template <class T, class... Args> T& addBehaviour(Args&&... args) {
        static_assert(std::is_base_of_v<Behaviour, T>);
        std::unique_ptr<T> owned(new (*blocks_) T(std::forward<Args>(args)...));
        T& behaviour = *owned;
        attach(std::move(owned), hooksOverriddenBy<T>());
        return behaviour;
    }
    template <class T> T* behaviour() const {
        for (const auto& b : behaviours_) {
            if (auto* found = dynamic_cast<T*>(b.get())) {
                return found;
            }
        }
        return nullptr;
    }
    const PooledVector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

    // Components.
    BoxCollider& addCollider(Vec3 size, Vec3 center = {}, bool isTrigger = false);
    const PooledVector<std::unique_ptr<BoxCollider>>& colliders() const { return colliders_; }
    RigidBody& addRigidBody();
    RigidBody* rigidBody() const { return body_.get(); }
    Animator& addAnimator();
    Animator* animator() const { return animator_.get(); }
    MeshRenderer& addRenderer();
    MeshRenderer* renderer() const { return renderer_.get(); }
    ParticleSystem& addParticles();
    ParticleSystem* particles() const { return particles_.get(); }
    Camera& addCamera();
    Camera* camera() const { return camera_.get(); }
    // One UI element and one audio source per object. A second element replaces the first,
    // which the UI forgets (with any press or queued click on it). A second source is the same
    // source made afresh, so a device that kept its address still reaches a live one.
    UiElement& addUi(UiKind kind, UiRect rect);
    UiElement* ui() const { return ui_.get(); }
    AudioSource& addAudio(std::string_view clip);
    AudioSource* audio() const { return audio_.get(); }

    // Drawn or heard only (a sound, a label, a shape that explains the track): it holds no game
    // state, so the state hash leaves it and everything under it out.
    bool presentationOnly = false;

    // Survives scene reloads.
    void keepAcrossLoads();
    bool pendingRemoval() const { return pendingRemoval_; }

private:
    friend class ActiveLists;
    friend class PhysicsWorld;     // notes which objects with boxes moved
    friend class RoutineScheduler; // counts the routines it runs for the object
    friend class World;
    // Which listed hooks T overrides: a hook named through T that is still Behaviour's is not
    // overridden. One T cannot name (a private override) counts as overridden.
    template <class T> static constexpr std::uint8_t hooksOverriddenBy() {
        std::uint8_t mask = 0;
        if constexpr (requires { &T::fixedUpdate; }) {
            mask |= std::is_same_v<decltype(&T::fixedUpdate), void (Behaviour::*)()>
                        ? 0
                        : hookBit(Hook::FixedUpdate);
        } else {
            mask |= hookBit(Hook::FixedUpdate);
        }
        if constexpr (requires { &T::update; }) {
            mask |= std::is_same_v<decltype(&T::update), void (Behaviour::*)()>
                        ? 0
                        : hookBit(Hook::Update);
        } else {
            mask |= hookBit(Hook::Update);
        }
        if constexpr (requires { &T::lateUpdate; }) {
            mask |= std::is_same_v<decltype(&T::lateUpdate), void (Behaviour::*)()>
                        ? 0
                        : hookBit(Hook::LateUpdate);
        } else {
            mask |= hookBit(Hook::LateUpdate);
        }
        return mask;
    }
    void attach(std::unique_ptr<Behaviour> behaviour, std::uint8_t hooks);
    void refreshActive(bool parentActive);
    void becameActive();
    // Becoming active, and the end of the build that made the object: the animator restarts,
    // the behaviours get `enabled` and are queued for their first frame, a play-on-enable
    // source plays.
    void runEnabledHooks();
    void becameInactive();
    // Its local position or angles were written (see World::trackPlacementChanges); a change
    // of yaw or parent changes the world angles of the whole subtree.
    void notePlacementChange() {
        if (!placementChanged_) {
            placementChanged_ = true;
            notifyPlacementChanged(*world_, *this);
        }
    }
    void noteSubtreePlacementChange();
    // The world position or yaw of this object and of everything under it changed.
    void notePositionChange() {
        bumpPlacementVersion();
        for (GameObject* child : children_) {
            child->notePositionChange();
        }
    }

    void bumpPlacementVersion() {
        ++placementVersion_;
        if (!colliders_.empty()) {
            notifyCollidersMoved(*world_, *this);
        }
    }

    World* world_;
    BlockPool* blocks_;     // the world's: this object, its behaviours, components and lists
    std::uint64_t key_ = 0; // creation order, shifted: the low bits number its behaviours
    const std::string* name_;
    std::string_view tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool kept_ = false;
    bool pendingRemoval_ = false;
    bool hooksReady_ = false;         // built: hooks may fire
    bool placementChanged_ = false;   // since the world last handed out its changed placements
    bool physicsMoveNoted_ = false;   // among the physics step's moved objects
    bool physicsChangeNoted_ = false; // among those whose boxes may take part or not
    GameObject* parent_ = nullptr;
    PooledVector<GameObject*> children_;
    Vec3 localPosition_{0, 0, 0};
    Vec3 localEuler_{0, 0, 0};
    Vec3 animationOffset_{0, 0, 0};
    std::uint64_t placementVersion_ = 0;
    std::uint32_t liveRoutines_ = 0; // not yet finished or cancelled

    PooledVector<std::unique_ptr<Behaviour>> behaviours_;
    PooledVector<std::unique_ptr<BoxCollider>> colliders_;
    std::unique_ptr<RigidBody> body_;
    std::unique_ptr<Animator> animator_;
    std::unique_ptr<MeshRenderer> renderer_;
    std::unique_ptr<ParticleSystem> particles_;
    std::unique_ptr<Camera> camera_;
    std::unique_ptr<UiElement> ui_;
    std::unique_ptr<AudioSource> audio_;
};

} // namespace engine
