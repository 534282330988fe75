// The pause and game-over window as a player meets it: after any sequence of pauses, resumes
// and restarts, every opening ends with the window all the way in and every resume ends with it
// gone; and while a menu is open, presses outside it do nothing to the run.

#include "menus/MenuFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelk::testing {
namespace {

using testing::MenuFixture;

constexpr engine::UiRect windowInPlace{140, 300, 800, 1140};

struct WindowFixture : MenuFixture {
    explicit WindowFixture(float frameLength) : length(frameLength) {
        plain.values["TutieDone"] = 1;
        load();
    }
    void seconds(float s) { frames(static_cast<int>(s / length + 0.5f), length); }
    bool press(std::string_view action) {
        if (!world.ui().clickAction(action)) {
            return false;
        }
        frame(length);
        return true;
    }
    engine::UiRect window() { return lm().MenuMastah->ui()->absoluteRect(); }
    bool windowShown() { return lm().MenuMastah->activeInHierarchy(); }

    float length;
};

enum class Step { Start, Pause, Resume, Die, Restart };

struct Sequence {
    const char* name;
    std::vector<std::pair<Step, float>> steps; // each step, then that many seconds of play
};

void expectInPlace(WindowFixture& f, const std::string& where) {
    ASSERT_TRUE(f.windowShown()) << where;
    const engine::UiRect r = f.window();
    EXPECT_FLOAT_EQ(r.x, windowInPlace.x) << where;
    EXPECT_FLOAT_EQ(r.y, windowInPlace.y) << where;
    EXPECT_FLOAT_EQ(r.w, windowInPlace.w) << where;
    EXPECT_FLOAT_EQ(r.h, windowInPlace.h) << where;
}

void expectAway(WindowFixture& f, const std::string& where) {
    if (f.windowShown()) {
        const engine::UiRect r = f.window();
        EXPECT_LE(r.y + r.h, 0) << where << ": the window is shown at y " << r.y;
    }
}

void runSequence(const Sequence& sequence, int hz) {
    const float frameLength = 1.0f / static_cast<float>(hz);
    WindowFixture f(frameLength);
    int n = 0;
    for (const auto& [step, after] : sequence.steps) {
        const std::string where = std::string(sequence.name) + " at " + std::to_string(hz) +
                                  " Hz, step " + std::to_string(n++);
        switch (step) {
        case Step::Start:
            ASSERT_TRUE(f.press("BeginGame")) << where;
            break;
        case Step::Pause:
            ASSERT_TRUE(f.press("OpenMenuMastah")) << where;
            break;
        case Step::Resume:
            ASSERT_TRUE(f.press("CloseMenuMastah")) << where;
            break;
        case Step::Die: {
            // No press: the cube runs off at the first turn, through the physics step.
            int frames = 0;
            while (f.player().alive && frames++ < 3000) {
                f.frame(frameLength);
            }
            ASSERT_FALSE(f.player().alive) << where;
            break;
        }
        case Step::Restart:
            ASSERT_TRUE(f.press("RestartGame")) << where;
            break;
        }
        f.seconds(after);
        const bool menuOpen = step == Step::Pause || step == Step::Die;
        if (menuOpen && after >= 0.5f) {
            expectInPlace(f, where);
            // And a finger can press what it shows.
            EXPECT_NE(
                f.world.ui().findShownButton(step == Step::Die ? "RestartGame" : "CloseMenuMastah"),
                nullptr)
                << where;
        }
        if (step == Step::Resume && after >= 0.7f) {
            expectAway(f, where);
        }
    }
}

TEST(MenuWindowTest, EveryOpeningEndsInPlaceAndEveryResumeEndsAway) {
    const Sequence sequences[] = {
        {"die", {{Step::Start, 1.5f}, {Step::Die, 0.6f}}},
        {"pause 0.3 s, die",
         {{Step::Start, 1.5f}, {Step::Pause, 0.3f}, {Step::Resume, 0.8f}, {Step::Die, 0.6f}}},
        {"pause 1.2 s, die",
         {{Step::Start, 1.5f}, {Step::Pause, 1.2f}, {Step::Resume, 0.8f}, {Step::Die, 0.6f}}},
        {"pause 1.2 s, pause 0.3 s, die",
         {{Step::Start, 1.5f},
          {Step::Pause, 1.2f},
          {Step::Resume, 0.8f},
          {Step::Pause, 0.3f},
          {Step::Resume, 0.8f},
          {Step::Pause, 0.6f},
          {Step::Resume, 0.8f},
          {Step::Die, 0.6f}}},
        {"double resume, die",
         {{Step::Start, 1.5f},
          {Step::Pause, 1.2f},
          {Step::Resume, 0},
          {Step::Resume, 0.8f},
          {Step::Pause, 0.6f},
          {Step::Resume, 0},
          {Step::Resume, 0.8f},
          {Step::Die, 0.6f}}},
        {"pause again during the resume",
         {{Step::Start, 1.5f},
          {Step::Pause, 1.2f},
          {Step::Resume, 0},
          {Step::Pause, 0.6f},
          {Step::Resume, 0.2f},
          {Step::Pause, 0.6f},
          {Step::Resume, 0.8f},
          {Step::Die, 0.6f}}},
        {"restart between",
         {{Step::Start, 1.5f},
          {Step::Pause, 1.2f},
          {Step::Resume, 0.8f},
          {Step::Die, 0.6f},
          {Step::Restart, 0.2f},
          {Step::Start, 1.5f},
          {Step::Pause, 0.3f},
          {Step::Resume, 0.8f},
          {Step::Die, 0.6f},
          {Step::Restart, 0.2f},
          {Step::Start, 1.5f},
          {Step::Pause, 0.6f}}},
    };
    for (const Sequence& sequence : sequences) {
        for (int hz : {60, 30, 144}) {
            runSequence(sequence, hz);
        }
    }
}

TEST(MenuWindowTest, AButtonOffScreenCannotBeClicked) {
    WindowFixture f(1 / 60.0f);
    ASSERT_TRUE(f.press("BeginGame"));
    f.seconds(1);
    ASSERT_TRUE(f.press("OpenMenuMastah"));
    // The window has only begun to slide in: its resume control is above the top of the screen.
    ASSERT_LT(f.lm().ResumeGO->ui()->absoluteRect().y + 160, 0);
    EXPECT_FALSE(f.world.ui().clickAction("CloseMenuMastah"));
    f.seconds(0.5f);
    EXPECT_TRUE(f.world.ui().clickAction("CloseMenuMastah"));
}

// A tap at (x, y) of the screen, as a finger makes it.
void tap(MenuFixture& f, float x, float y) {
    f.world.ui().pointerDown(0, x, y);
    f.frame(1 / 60.0f);
    f.world.ui().pointerUp(0, x, y);
    f.frame(1 / 60.0f);
}

TEST(MenuWindowTest, PressesOutsideAnOpenMenuDoNothingToTheRun) {
    // Points outside the pause and game-over window: above it, beside it, below it (on the
    // energy bar), and on the pause button.
    const std::pair<float, float> outside[] = {{540, 300}, {60, 900}, {540, 1700}, {995, 95}};
    for (bool gameOver : {false, true}) {
        WindowFixture f(1 / 60.0f);
        ASSERT_TRUE(f.press("BeginGame"));
        f.seconds(1.5f);
        if (gameOver) {
            while (f.player().alive) {
                f.frame(1 / 60.0f);
            }
        } else {
            ASSERT_TRUE(f.press("OpenMenuMastah"));
        }
        f.seconds(0.6f);
        const float energy = f.player().EnergySlider->value();
        const std::int32_t openings = f.lm().menuOpenings();
        for (auto [x, y] : outside) {
            f.world.ui().pointerDown(0, x, y);
            f.frame(1 / 60.0f);
            EXPECT_FALSE(f.player().holdingDown) << gameOver << " " << x << "," << y;
            f.world.ui().pointerUp(0, x, y);
            f.frame(1 / 60.0f);
        }
        EXPECT_EQ(f.player().EnergySlider->value(), energy) << gameOver;
        EXPECT_EQ(f.lm().menuOpenings(), openings) << gameOver;
        EXPECT_TRUE(f.windowShown()) << gameOver;
        if (!gameOver) {
            // Once resumed, the run takes presses again, while the window slides out too.
            ASSERT_TRUE(f.press("CloseMenuMastah"));
            f.world.ui().pointerDown(0, 540, 1700);
            f.frame(1 / 60.0f);
            EXPECT_TRUE(f.player().holdingDown);
            f.world.ui().pointerUp(0, 540, 1700);
            f.frame(1 / 60.0f);
        }
    }
}

TEST(MenuWindowTest, PressesUnderTheShopAndItsPopupDoNothing) {
    WindowFixture f(1 / 60.0f);
    ASSERT_TRUE(f.press("OpenTotalThemeMastah"));
    // Where the start screen's PLAY button lies beneath the shop.
    tap(f, 540, 1300);
    EXPECT_TRUE(f.shown(f.player().BeginGameCanvas));
    EXPECT_FALSE(f.shown(f.player().PlayingCanvas));
    // Buying with no coins opens the popup; the shop's buttons beneath it take nothing.
    ASSERT_TRUE(f.press("UnlockBasicZelk2"));
    ASSERT_TRUE(f.shown(f.lm().notEnoughCoinsYo));
    EXPECT_FALSE(f.world.ui().clickAction("UnlockBasicZelk3"));
    EXPECT_FALSE(f.world.ui().clickAction("CloseTotalThemeMastah"));
    ASSERT_TRUE(f.press("CloseNotEnoughCoinsYo"));
    ASSERT_TRUE(f.press("CloseTotalThemeMastah"));
    ASSERT_TRUE(f.press("BeginGame"));
}

// A reflex tap at the death must not skip the result: RESTART sweeps through the middle of the
// screen as the window slides in, and takes a press only once the run's figures are shown.
TEST(MenuWindowTest, RestartTakesAPressOnlyOnceTheFiguresAreShown) {
    for (const float tapAfter : {0.1f, 0.27f, 0.45f}) {
        WindowFixture f(1.0f / 60);
        ASSERT_TRUE(f.press("BeginGame"));
        int frames = 0;
        while (f.player().alive && frames++ < 3000) {
            f.frame(f.length);
        }
        ASSERT_FALSE(f.player().alive);
        const auto loads = f.world.sceneLoads();
        f.seconds(tapAfter);
        // Where the button is at that moment, and the middle of the screen.
        const engine::UiRect r = f.lm().RepeatGO->ui()->absoluteRect();
        for (const auto& [x, y] :
             {std::pair{r.x + r.w / 2, r.y + r.h / 2}, std::pair{540.f, 960.f}}) {
            f.world.ui().pointerDown(0, x, y);
            f.frame(f.length);
            f.world.ui().pointerUp(0, x, y);
            f.frame(f.length);
        }
        EXPECT_EQ(f.world.sceneLoads(), loads) << "a tap " << tapAfter << " s after the death";
        EXPECT_FALSE(f.world.ui().clickAction("RestartGame")) << tapAfter;
        f.seconds(0.5f);
        ASSERT_TRUE(f.press("RestartGame")) << "once the figures show, " << tapAfter;
        EXPECT_EQ(f.world.sceneLoads(), loads + 1);
    }
}

} // namespace
} // namespace zelk::testing
