// The built-in player and its checked run, driven through the console on the game scene with
// its menus, scripted services and in-memory stores, at 60 frames per second and a fixed seed.

#include "frontend/headless/Autoplay.h"

#include "app/Settings.h"
#include "engine/World.h"
#include "frontend/headless/Console.h"
#include "frontend/headless/ConsoleCommands.h"
#include "frontend/headless/FrameDriver.h"
#include "frontend/headless/InvariantChecker.h"
#include "frontend/headless/InvariantStores.h"
#include "frontend/headless/ScriptedServices.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"
#include "game/scene/GameContext.h"
#include "game/scene/GameScene.h"
#include "platform/stores/MemoryPreferenceStores.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace zelk {
namespace {

// Set up as a headless launch sets it up, with the invariant checks on.
struct ConsoleGame {
    explicit ConsoleGame(std::uint64_t seed) : world(engine::WorldOptions{.seed = seed}) {
        settings.adGameId = "1234567";
        settings.packageId = "com.zelk.drift";
        settings.storeWebHost = "play.example.com";
        context.plainStore = &plain;
        context.encryptedStore = &checkedStore;
        context.settings = &settings;
        services.attach(context);
        checker.compareBalanceWith(&encrypted);
        checker.attach();
        registerGameScene(world, context);
        world.loadScene(gameSceneName);
        addRunCommands(console, autoplay);
    }

    // Runs a script; its exit code (the error is in `err`).
    int run(const std::string& script) {
        std::istringstream in(script);
        return console.run(in, "test.txt", err);
    }
    PlayerController& player() {
        return *world.findWithTag(tags::Player)->behaviour<PlayerController>();
    }

    engine::World world;
    platform::MemoryPlainStore plain;
    platform::MemoryEncryptedStore encrypted;
    Settings settings;
    ScriptedServices services{world};
    GameContext context;
    InvariantChecker checker{world};
    CheckedEncryptedStore checkedStore{encrypted, checker};
    HeadlessFrameDriver driver{world};
    std::stringstream out;
    std::ostringstream err;
    Console console{world, context, driver, out};
    Autoplay autoplay{world};
};

// Through the tutorial a fresh install shows to the start press, with the built-in player on.
constexpr const char* startWithAutoplay = "frames 1\nclick CloseTut\nframes 1\nclick BeginGame\n"
                                          "autoplay on\n";

// Clicks go through the UI's console pointer, and a press on a pointer ends what that pointer
// held without a release. A player holding on that same pointer was left with the game still
// held after a click: its own release then found nothing to end, and the cube held on until
// the bar ran empty and it fell.
TEST(Autoplay, AClickDuringItsHoldDoesNotLeaveTheControlHeld) {
    ConsoleGame game(7);
    ASSERT_EQ(game.run(startWithAutoplay), 0) << game.err.str();
    PlayerController& p = game.player();
    int held = 0; // a tap is let go in the next frame; a stop before spikes lasts
    for (int n = 0; n < 60 * 60 && held < 3; ++n) {
        game.console.runFrames(1);
        held = p.holdingDown ? held + 1 : 0;
    }
    ASSERT_EQ(held, 3) << "no lasting hold in the first minute";
    const float energyAtClick = p.energy();

    ASSERT_EQ(game.run("click OpenMenuMastah\nframes 30\nclick CloseMenuMastah\n"), 0)
        << game.err.str();
    int frames = 0;
    while (p.holdingDown && frames < 10 * 60) {
        game.console.runFrames(1);
        ++frames;
    }
    EXPECT_FALSE(p.holdingDown);
    EXPECT_GT(p.energy(), 0.5f * energyAtClick) << "let go after " << frames << " frames";
    ASSERT_EQ(game.run("frames 300\n"), 0);
    EXPECT_TRUE(p.alive) << p.deathCause;
    EXPECT_TRUE(game.checker.ok()) << game.checker.violation()->what;
}

} // namespace
} // namespace zelk
