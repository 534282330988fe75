/*
 * Builds a small world in which a PlatformManager can lay platforms without the rest of the game.
 * The constructor links the pools to the generator and runs a zero-length frame, so the pools have
 * their copies before the first lay. Tests then call startUp for the opening row, change the
 * generator's public fields and read the result through laid() and activeCount().
 */
#pragma once
// A generator with eleven pools of bare templates (an object named after its pool), so the
// lays can be read from the copies' names and positions.

#include "engine/World.h"
#include "game/track/PlatformManager.h"
#include "game/track/PlatformPooler.h"

#include <string>
#include <vector>

namespace zelk::testing {

struct TrackWorld {
    explicit TrackWorld(std::int32_t forLoopMax = 4, std::uint64_t seed = 3)
        : world(engine::WorldOptions{seed}) {
        world.build([&] {
            engine::GameObject& g = world.createObject("PlatformManager");
            g.setTag("PlatformManager");
            generator = &g.addBehaviour<PlatformManager>();
            generator->ForLoopMax = forLoopMax;
            generator->theBasicPlatformPooler = pool<BasicPlatformPooler>("basic");
            generator->theBasicPlatformTurnRightPooler =
                pool<BasicPlatformTurnRightPooler>("turnRight");
            generator->theBasicPlatformTurnLeftPooler =
                pool<BasicPlatformTurnLeftPooler>("turnLeft");
            generator->theBasicPlatformJumpPooler = pool<BasicPlatformJumpPooler>("jumpUp");
            generator->theBasicPlatformJumpDownPooler =
                pool<BasicPlatformJumpDownPooler>("jumpDown");
            generator->theSpikePlatformPooler = pool<SpikePlatformPooler>("spike");
            generator->theBasicPlatformPUPooler = pool<BasicPlatformPUPooler>("powerUp");
            generator->theSideMovingPlatformPooler = pool<SideMovingPlatformPooler>("sideMoving");
            generator->theChargingPlatformPooler = pool<ChargingPlatformPooler>("charging");
            generator->theFakePlatformTurnRightPooler =
                pool<FakePlatformTurnRightPooler>("fakeRight");
            generator->theFakePlatformTurnLeftPooler = pool<FakePlatformTurnLeftPooler>("fakeLeft");
        });
        world.runFrame(0);
    }

    template <class Pool> Pool* pool(const char* name) {
        engine::GameObject& o = world.createObject(name);
        auto& p = o.addBehaviour<Pool>();
        // One copy is made in advance; further platforms of the same kind come from the pool
        // growing.
        p.pooledAmount = 1;
        // The pointer is captured, not the text, and the template runs again whenever the pool
        // grows, so name must outlive the world. String literals do.
        p.pooledObject = [name](engine::World& w) -> engine::GameObject& {
            engine::GameObject& copy = w.createObject(name);
            w.createObject("mover", &copy); // the first child
            return copy;
        };
        return &p;
    }
    void startUp() {
        // Thirty frames of 0.02 s make 0.6 s, just past the half second before the opening row is
        // laid.
        for (int n = 0; n < 30; ++n) {
            world.runFrame(0.02f);
        }
    }
    // The copy enabled by the last lay.
    engine::GameObject& laid() const { return *generator->instantiatedPlatformGO; }
    std::size_t activeCount() const {
        std::size_t n = 0;
        for (const auto& o : world.objects()) {
            // Pool objects are left out because they carry a behaviour, and the mover children
            // because they have a parent.
            n += o->activeInHierarchy() && o->parent() == nullptr &&
                 o->name() != "PlatformManager" && o->behaviours().empty();
        }
        return n;
    }

    engine::World world;
    PlatformManager* generator = nullptr;
};

} // namespace zelk::testing
