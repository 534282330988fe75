// The built-in player and its checked run, driven through the console on the game scene.

#include "builtinplayer/Autoplay.h"

#include "ConsoleGame.h"
#include "autoplay/AutoplayRun.h"
#include "game/run/PlayerController.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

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

// Runs frames until the cube moves (a second after the start press), through the menus as
// the built-in run goes.
void begin(ConsoleGame& game) {
    for (int n = 0; n < 10 * 60 && !game.player().beginGame; ++n) {
        autoplay::goThroughMenus(game.world.ui(), &game.player(), false);
        game.console.runFrames(1);
    }
    ASSERT_TRUE(game.player().beginGame) << "the run did not begin";
}

// The player remembers the jump it pressed for, so as to press once per jump window. A
// window of the next scene's run with the same target was taken for that one and not jumped.
TEST(Autoplay, AfterASceneLoadItJumpsAgainForTheSameTarget) {
    ConsoleGame game(7);
    ASSERT_EQ(game.run("autoplay on\n"), 0);
    const auto openJumpWindow = [&game] {
        PlayerController& p = game.player();
        ASSERT_FALSE(p.holdingDown);
        p.canJumpUp = true;
        p.targetJumpVect = {1, 2, 3};
    };
    for (int scene = 0; scene < 2; ++scene) {
        SCOPED_TRACE(scene);
        begin(game);
        openJumpWindow();
        const int taps = game.autoplay.stats().taps;
        game.autoplay.beforeFrame();
        EXPECT_EQ(game.autoplay.stats().taps, taps + 1);
        game.autoplay.beforeFrame(); // lets go of the tap
        game.autoplay.beforeFrame();
        EXPECT_EQ(game.autoplay.stats().taps, taps + 1) << "one press per window";
        ASSERT_EQ(game.run("reload\n"), 0) << game.err.str();
    }
}

// The built-in run goes through the menus by clicking CloseTut and BeginGame; with a window
// left open over them it used to click nothing for ever.
TEST(AutoplayRun, StopsNamingWhatBlocksItWhenTheRunCannotBegin) {
    ConsoleGame game(7);
    ASSERT_EQ(game.run("frames 1\nclick CloseTut\nframes 1\nclick OpenTotalThemeMastah\n"
                       "frames 1\n"),
              0)
        << game.err.str();
    const std::int64_t before = game.world.time().frameCount;
    try {
        autoplay::playAutoplayRun(game.console, game.autoplay, game.checker, game.checkedStore,
                                  {.gameSeconds = 60});
        ADD_FAILURE() << "the run did not stop";
    } catch (const autoplay::AutoplayRunError& error) {
        const std::string what = error.what();
        EXPECT_NE(what.find("not played for 10 s"), std::string::npos) << what;
        EXPECT_NE(
            what.find("neither CloseTut nor BeginGame can be clicked: BeginGame is covered by "),
            std::string::npos)
            << what;
        EXPECT_NE(what.find(" of TotalThemesMastah"), std::string::npos) << what;
    }
    // 10 s of frames at 60 per second, not more.
    EXPECT_NEAR(static_cast<double>(game.world.time().frameCount - before), 600, 1);

    // Once the window is closed the same run begins and is played.
    ASSERT_EQ(game.run("click CloseTotalThemeMastah\nframes 1\n"), 0) << game.err.str();
    const nlohmann::json summary = autoplay::playAutoplayRun(
        game.console, game.autoplay, game.checker, game.checkedStore, {.gameSeconds = 5});
    EXPECT_EQ(summary["runs"], 1);
    EXPECT_GE(summary["playedSeconds"].get<double>(), 5);
}

} // namespace
} // namespace zelk::testing
