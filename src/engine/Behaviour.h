#pragma once
// The base of every game behaviour. The world calls the hooks; a behaviour overrides the ones it
// needs. Order over an object's life: created (once, after the whole template or scene is
// built), enabled (each time the object becomes active in the hierarchy), start (once, at the
// first frame the object is active, before its first update), then every frame update and
// lateUpdate, every fixed step fixedUpdate, contact messages, and disabled when the object stops
// being active. Deactivating the object ends its routines.

#include "engine/BlockPool.h"
#include "engine/Routine.h"

#include <cstdint>
#include <string_view>

namespace engine {

class GameObject;
class World;

class Behaviour {
public:
    ENGINE_BLOCK_POOLED
    virtual ~Behaviour() = default;
    Behaviour() = default;
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;

    virtual void created() {}
    virtual void enabled() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void disabled() {}
    virtual void triggerEnter(GameObject& /*other*/) {}
    virtual void triggerExit(GameObject& /*other*/) {}
    virtual void collisionEnter(GameObject& /*other*/) {}
    virtual void appPause(bool /*paused*/) {}

    GameObject& gameObject() const { return *object_; }
    World& world() const { return *world_; }
    RoutineScheduler& routineScheduler() const;

    // Runs the routine at once up to its first wait.
    void startRoutine(Routine routine);

    bool hasStarted() const { return started_; }

private:
    friend class ActiveLists;
    friend class GameObject;
    friend class World;
    GameObject* object_ = nullptr;
    World* world_ = nullptr;
    std::uint64_t key_ = 0;     // the object's key and the behaviour's place on it
    std::uint8_t hooks_ = 0xFF; // the listed hooks its class overrides (see ActiveLists.h)
    bool createdDone_ = false;
    bool started_ = false;
    bool startPending_ = false;
};

} // namespace engine
