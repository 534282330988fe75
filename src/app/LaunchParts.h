#pragma once
// What every launch that plays on the player's saves builds, headless, in a window or in the
// page: the world, the save stores (their opening notes printed), the replay files beside
// them, the run checks, and then the scene on the launch's own services. Declared in the
// order they depend on each other; the world's objects never call the stores while being
// destroyed, so the stores may go first.

#include "checks/RunChecks.h"
#include "engine/World.h"
#include "platform/stores/ReplayFiles.h"
#include "platform/stores/SaveStores.h"
#include "sim/LaunchScene.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>

namespace engine {
class AudioDevice;
}

namespace zelk {

struct Settings;

class LaunchParts {
public:
    // `settings` and `audio` (null: the world's recording device) must outlive the parts.
    LaunchParts(const Settings& settings, const std::filesystem::path& dataFolder,
                std::uint64_t seed, bool checksInvariants, engine::AudioDevice* audio,
                std::ostream& err);
    LaunchParts(const LaunchParts&) = delete;
    LaunchParts& operator=(const LaunchParts&) = delete;

    // Once the launch's services exist (they and `more` must outlive the parts): the game
    // scene on them, loaded; `more` are attached after the run checks. Called once.
    template <ContextPart Services, ContextPart... More>
    LaunchScene& startScene(Services& services, More&... more) {
        ZELK_EXPECT(!scene_, "a launch starts its scene once");
        return scene_.emplace(world, settings_, stores, services, &replays, checks, more...);
    }
    LaunchScene& scene() {
        ZELK_EXPECT(scene_.has_value(), "the scene is started");
        return *scene_;
    }

    engine::World world;
    SaveStores stores;
    platform::ReplayFiles replays;
    RunChecks checks;

private:
    const Settings& settings_;
    std::optional<LaunchScene> scene_;
};

} // namespace zelk
