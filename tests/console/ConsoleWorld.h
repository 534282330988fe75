#pragma once
// A small world of its own driven by the script console, with in-memory stores: the console
// tests load a scene built for the test into it and find its objects by name.

#include "console/Console.h"
#include "engine/World.h"
#include "frontend/headless/HeadlessFrameDriver.h"
#include "game/scene/GameContext.h"
#include "platform/stores/MemoryPreferenceStores.h"

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zelk::testing {

struct ConsoleWorld {
    explicit ConsoleWorld(std::uint64_t seed) : world(engine::WorldOptions{.seed = seed}) {
        context.plainStore = &plain;
        context.encryptedStore = &secure;
    }

    // Registers the scene `build` makes and loads it.
    void load(engine::SceneFactory build) {
        world.registerScene("Test", std::move(build));
        world.loadScene("Test");
    }

    engine::GameObject& object(std::string_view name) {
        for (const auto& o : world.objects()) {
            if (o->name() == name) {
                return *o;
            }
        }
        throw std::logic_error("no object " + std::string(name));
    }

    platform::MemoryPlainStore plain;
    platform::MemoryEncryptedStore secure;
    GameContext context;
    engine::World world;
    headless::HeadlessFrameDriver driver{world};
    std::stringstream out; // what the console prints
    console::Console console{world, context, driver, out};
};

} // namespace zelk::testing
