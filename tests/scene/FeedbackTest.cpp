// What a run sounds and shows besides its state: the sounds of a scripted run, silence with
// sound off, the game-over panel's figures and the cause of a death in words. All headless,
// through the console, as a script would check them.
#include "console/ConsoleGame.h"
#include "game/pieces/WindowCue.h"
#include "game/run/DeathCause.h"
#include "game/run/PreferenceKeys.h"
#include "game/services/AdNetwork.h"
#include "game/services/Haptics.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace zelk::testing {
namespace {

using nlohmann::json;

// Looks an element up by name among the world's objects, passing over those already marked for
// removal, so that after a reload the name leads to the new scene's element. Hidden elements are
// found too, since activity is not checked; callers that care test it themselves.
engine::UiElement& element(engine::World& world, std::string_view name) {
    for (const auto& o : world.objects()) {
        if (o->name() == name && o->ui() && !o->pendingRemoval()) {
            return *o->ui();
        }
    }
    // A miss is recorded without ending the test. The blank element is static because the returned
    // reference must outlive the call; all misses share it, so nothing should be written to it.
    ADD_FAILURE() << "no element " << name;
    static engine::UiElement none;
    return none;
}

// The counterpart of element() for objects that need not have a UI part. There is no blank object
// to hand back, so a miss throws, which ends the test as a failure.
engine::GameObject& object(engine::World& world, std::string_view name) {
    for (const auto& o : world.objects()) {
        if (o->name() == name && !o->pendingRemoval()) {
            return *o;
        }
    }
    throw std::runtime_error("no object " + std::string(name));
}

// Names of the sounds in a dump, in the order played. `from` skips entries already heard: with 5
// entries and `from` 3, the last two are returned; at or past the end the list is empty.
std::vector<std::string> soundNames(const json& audio, std::size_t from = 0) {
    std::vector<std::string> names;
    for (std::size_t i = from; i < audio.size(); ++i) {
        names.push_back(audio[i]["name"]);
    }
    return names;
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Start a run, let the built-in player play it for a while, then let go until the cube dies.
const char* playedRun = "frames 60\nclick CloseTut\nframes 5\nclick BeginGame\nseconds 2\n"
                        "autoplay on\nseconds 30\nautoplay off\nseconds 20\nframes 60\n"
                        "dump audio\ndump run\n";

TEST(FeedbackTest, AScriptedRunIsHeardActionByAction) {
    ConsoleGame g(11);
    ASSERT_EQ(g.run(playedRun), 0) << g.err.str();
    const auto lines = g.printed();
    // The script ends with two dumps and each prints one line, in that order: lines[0] is the
    // audio, lines[1] the run. The other tests that use playedRun rely on the same order.
    ASSERT_EQ(lines.size(), 2u);
    const json& audio = lines[0];
    ASSERT_FALSE(lines[1]["alive"]) << "the run must end for the game-over sound";
    const auto names = soundNames(audio);
    for (const char* heard : {"music", "click", "turn", "coin", "gameOver"}) {
        EXPECT_TRUE(contains(names, heard)) << heard << " in " << audio.dump();
    }
    // Either direction will do, because which jump comes up depends on the track that was laid.
    EXPECT_TRUE(contains(names, "jumpUp") || contains(names, "jumpDown")) << audio.dump();
    EXPECT_FALSE(contains(names, "reward"));
    EXPECT_FALSE(contains(names, "purchase"));
    // In order, with the frame each was played in and its volume.
    for (std::size_t i = 1; i < audio.size(); ++i) {
        // Equal frames are allowed, since two sounds can start in the same frame.
        EXPECT_LE(audio[i - 1]["frame"], audio[i]["frame"]);
        EXPECT_GE(audio[i]["volume"], 0.0);
        EXPECT_LE(audio[i]["volume"], 1.0);
    }
    // The game over is the last thing heard of the run, once.
    EXPECT_EQ(std::count(names.begin(), names.end(), "gameOver"), 1);
}

// The sounds serve as the independent count here: the same script yields both the audio dump and
// the pulses, and each kind of pulse must match the number of sounds for that action.
TEST(FeedbackTest, TheDeviceBuzzesAtEachTurnAndJumpAndOnceAtTheDeath) {
    // Declared before the game, so it is destroyed after it and the pointer stored in the context
    // never dangles. A cue that never came reads as 0, because the map creates missing entries at
    // zero.
    struct Counted : Haptics {
        std::map<HapticCue, int> pulses;
        void pulse(HapticCue cue) override { ++pulses[cue]; }
    } haptics;
    ConsoleGame g(11);
    g.context.haptics = &haptics;
    // The constructor has already set up a scene by the time the counter is put in the context.
    // The reload in front makes the played run start in a scene that begins with the counter in
    // place.
    ASSERT_EQ(g.run(std::string("reload\n") + playedRun), 0) << g.err.str();
    const auto lines = g.printed();
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_FALSE(lines[1]["alive"]);
    const auto names = soundNames(lines[0]);
    const auto heard = [&](std::string_view name) {
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    };
    EXPECT_EQ(haptics.pulses[HapticCue::Turn], heard("turn"));
    EXPECT_EQ(haptics.pulses[HapticCue::Jump], heard("jumpUp") + heard("jumpDown"));
    // Without this, a run with no turns and no jumps would pass the two comparisons above as 0
    // equals 0.
    EXPECT_GT(haptics.pulses[HapticCue::Turn] + haptics.pulses[HapticCue::Jump], 0);
    EXPECT_EQ(haptics.pulses[HapticCue::Death], 1);
}

// A refused press is silent: the energy bar flashes red instead, and comes back.
TEST(FeedbackTest, APressOnAnEmptyBarIsRefusedSilentlyAndTheBarFlashes) {
    ConsoleGame g(11);
    ASSERT_EQ(g.run("frames 60\nclick CloseTut\nframes 5\nclick BeginGame\nseconds 2\n"), 0);
    ASSERT_EQ(g.run("dump audio\n"), 0);
    const auto before = soundNames(g.printed()[0]);
    // `bar` is a reference and shows the live element after each script, while the colour below is
    // a copy that keeps the value from before the press.
    const engine::UiElement& bar = *g.player().EnergySlider;
    const engine::Colour colour = bar.colour;
    g.player().setEnergy(0.05f); // the press's own cost empties it
    ASSERT_EQ(g.run("press\nframes 1\nrelease\nframes 1\ndump audio\n"), 0) << g.err.str();
    // The whole list is compared, not just its length, so the refused press may neither add a
    // sound nor change an earlier one.
    EXPECT_EQ(soundNames(g.printed()[0]), before) << "no sound for a refused press";
    EXPECT_GT(bar.colour.r, colour.r + 0.3f) << "the bar flashes";
    ASSERT_EQ(g.run("frames 30\n"), 0);
    // Exact equality: the flash must end on the very colour it started from, not merely near it.
    EXPECT_EQ(bar.colour, colour);
}

// Searches the draw list instead of the world's objects, so an element that exists but is not
// drawn gives null. That makes it the right lookup for whether the player sees something, where
// element() only tells that it exists.
const engine::UiElement* shownNamed(engine::World& world, std::string_view name) {
    for (const engine::UiElement* e : world.ui().drawList()) {
        if (e->gameObject().name() == name) {
            return e;
        }
    }
    return nullptr;
}

// Progress a player sees: NEW BEST flashes once as the run passes the best of the runs before,
// and the game-over panel says how far the balance is from the cheapest skin not bought yet.
TEST(FeedbackTest, NewBestFlashesOnceAndTheGameOverPanelTellsTheWayToTheNextSkin) {
    ConsoleGame g(11);
    ASSERT_EQ(g.run("frames 60\nclick CloseTut\nframes 5\n"), 0);
    // A best of 3 from earlier runs, read at the scene's start as a launch does.
    ASSERT_EQ(g.run(std::string("pref set secure ") + std::string(keys::HighScore) +
                    " 3\nreload\nframes 5\n"),
              0)
        << g.err.str();
    // Guards the setup: if the reload had not picked up the saved 3, the flash below would be
    // measured against another best.
    ASSERT_FLOAT_EQ(g.player().highScore, 3);
    ASSERT_EQ(g.run("click BeginGame\nautoplay on\n"), 0) << g.err.str();
    int shownFrames = 0, flashes = 0;
    bool was = false;
    // One frame per script call, so that no frame goes unseen between two looks at the flash.
    for (int n = 0; n < 60 * 20; ++n) {
        ASSERT_EQ(g.run("frames 1\n"), 0);
        const bool on = shownNamed(g.world, "NewBestFlash") != nullptr;
        shownFrames += on ? 1 : 0;
        // Counts changes from hidden to shown, with `was` holding the previous frame's state.
        // Frames off, on, on, off give two shown frames but one flash; a second appearance later
        // would make it two.
        flashes += on && !was ? 1 : 0;
        was = on;
        if (on) {
            EXPECT_GT(g.player().scoreVal, 3.0f);
        }
    }
    EXPECT_EQ(flashes, 1);
    // One flash could still be a single-frame flicker, so it must also stay up for more than 30
    // frames in total.
    EXPECT_GT(shownFrames, 30);

    ASSERT_EQ(g.run("autoplay off\n"), 0);
    // With the built-in player off the cube is left to die. The bound of 1800 frames keeps a cube
    // that survives from looping for ever; the assertion after the loop then reports it.
    for (int n = 0; n < 60 * 30 && g.player().alive; ++n) {
        ASSERT_EQ(g.run("frames 1\n"), 0);
    }
    ASSERT_FALSE(g.player().alive);
    ASSERT_EQ(g.run("frames 60\n"), 0);
    const engine::UiElement* next = shownNamed(g.world, "NextSkinText");
    ASSERT_NE(next, nullptr);
    // 500 is the price of the cheapest skin, none being bought in this test. A balance of 120
    // gives "Next skin: 380 more coins".
    EXPECT_EQ(next->text,
              "Next skin: " + std::to_string(500 - g.player().CoinCount) + " more coins");
}

TEST(FeedbackTest, SoundOffSilencesEverySound) {
    ConsoleGame g(11);
    // Turned off on the start screen, through its button: the setting hides the sound root.
    ASSERT_EQ(g.run("frames 60\nclick CloseTut\nframes 5\ndump audio\nclick SoundToggle\n"
                    "frames 2\n"),
              0)
        << g.err.str();
    // The dump in that script comes before the click on the toggle, so this is the number of
    // sounds heard while sound was still on. The later dump lists the whole session, and the count
    // is used to skip its first part.
    const std::size_t before = g.printed()[0].size();
    // The tutorial is closed already, so playedRun is cut to start at its "click BeginGame" and
    // the rest of the script is played unchanged.
    ASSERT_EQ(g.run(std::string(playedRun).substr(std::string_view(playedRun).find("click Begin"))),
              0)
        << g.err.str();
    const auto lines = g.printed();
    // A run that reached its death has passed the moments that make sounds in the other tests,
    // which gives the silence its meaning.
    ASSERT_FALSE(lines[1]["alive"]);
    // The click on the toggle itself is the last sound; after it, nothing at all.
    const auto after = soundNames(lines[0], before);
    EXPECT_LE(after.size(), 1u) << lines[0].dump();
    if (!after.empty()) {
        EXPECT_EQ(after[0], "click");
    }
}

TEST(FeedbackTest, TheGameOverPanelShowsTheRunAgainstTheSavedBest) {
    struct Case {
        const char* name;
        int savedBest; // -1: none saved
        bool newBest;
    } cases[] = {{"first run", -1, true}, {"a best far out of reach", 100000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleGame g(12);
        if (c.savedBest >= 0) {
            g.encrypted.SetInt(keys::HighScore, c.savedBest);
            // The best is stored before the scene loads again, because the scene reads it at its
            // start. The first-run case skips this and plays with nothing saved.
            g.world.loadScene(gameSceneName);
        }
        ASSERT_EQ(g.run(playedRun), 0) << g.err.str();
        const auto lines = g.printed();
        ASSERT_FALSE(lines[1]["alive"]) << c.name;
        const PlayerController& p = g.player();
        // The panel shows whole numbers, so the expected score is rounded in the same way: 41.6 is
        // shown as "SCORE 42".
        const int score = engine::roundToInt(p.scoreVal);
        // With nothing saved, the run's own score becomes the best and both texts show one number.
        // Otherwise 100000 must still stand after the run.
        const int best = c.savedBest >= 0 ? c.savedBest : score; // as saved: rounded
        EXPECT_TRUE(object(g.world, "GameOverStats").activeInHierarchy()) << c.name;
        EXPECT_EQ(element(g.world, "RunScoreText").text, "SCORE " + std::to_string(score));
        EXPECT_EQ(element(g.world, "BestScoreText").text, "BEST " + std::to_string(best));
        // element() also returns a hidden label, so one line checks both cases: shown for a new
        // best, hidden otherwise.
        EXPECT_EQ(element(g.world, "NewBestText").gameObject().activeInHierarchy(), c.newBest)
            << c.name;
        EXPECT_EQ(element(g.world, "RunCoinsText").text,
                  "COINS +" + std::to_string(p.coinsPickedUp));
        EXPECT_EQ(element(g.world, "DeathCauseText").text, "Fell off the track") << c.name;
    }
}

TEST(FeedbackTest, TheSkinBonusIsShownWithTheRunsCoins) {
    ConsoleGame g(11);
    g.plain.SetInt(keys::BasicZelk3, 1); // owned and equipped: +10% coins
    g.plain.SetInt(keys::BasicZelkEQ3, 1);
    // Loaded after both keys are set, so the run starts in a scene that finds the skin owned and
    // equipped.
    g.world.loadScene(gameSceneName);
    ASSERT_EQ(g.run(playedRun), 0) << g.err.str();
    const PlayerController& p = g.player();
    ASSERT_GT(p.additionalCoinCountEffect, 0) << "a run with enough coins for a bonus";
    EXPECT_EQ(element(g.world, "RunCoinsText").text,
              "COINS +" + std::to_string(p.coinsPickedUp) + "  (+" +
                  std::to_string(p.additionalCoinCountEffect) + " skin bonus)");
}

TEST(FeedbackTest, TwoPressesOnOneSpotRestartAndStartANewRun) {
    ConsoleGame g(11);
    ASSERT_EQ(g.run(playedRun), 0) << g.err.str();
    ASSERT_FALSE(g.player().alive);
    // Copied before the tap, because the tap replaces the scene this button belongs to.
    const engine::UiRect restart = element(g.world, "RepeatGO").absoluteRect();
    const float x = restart.x + restart.w / 2, y = restart.y + restart.h / 2;
    // A tap on RESTART, then a tap on the same spot: PLAY is there and the run starts.
    ASSERT_EQ(g.run("tap " + std::to_string(x) + " " + std::to_string(y) + "\nframes 30\n"), 0);
    ASSERT_TRUE(g.player().alive) << "a fresh scene";
    // Looked up afresh in the new scene. All four sides must match those of RESTART, so that any
    // spot that hits one button also hits the other, not just the centre tapped here.
    const engine::UiRect play = element(g.world, "StartButton").absoluteRect();
    EXPECT_FLOAT_EQ(play.x, restart.x);
    EXPECT_FLOAT_EQ(play.y, restart.y);
    EXPECT_FLOAT_EQ(play.w, restart.w);
    EXPECT_FLOAT_EQ(play.h, restart.h);
    ASSERT_EQ(g.run("tap " + std::to_string(x) + " " + std::to_string(y) + "\nframes 5\n"), 0);
    // A start time of zero or more is taken as the sign that a run has begun.
    EXPECT_GE(g.player().beginGameTime, 0) << "the second press started the run";
}

TEST(FeedbackTest, APayoutAndAPurchaseAreHeardAndThePayoutRises) {
    ConsoleGame g(11);
    // Both are set before the click, so the request finds an ad ready and it ends as watched to
    // the finish, which is what earns the payout.
    g.services.ads.setReady(true);
    g.services.ads.setNextResult(ShowResult::Finished);
    ASSERT_EQ(g.run("frames 60\nclick CloseTut\nframes 2\nclick ShowRewardingAd\nframes 10\n"
                    "dump audio\n"),
              0)
        << g.err.str();
    auto names = soundNames(g.printed()[0]);
    EXPECT_EQ(std::count(names.begin(), names.end(), "reward"), 1);
    // This reference belongs to the present scene, so every check on it comes before the reload
    // further down.
    const engine::UiElement& rise = element(g.world, "RewardRiseText");
    EXPECT_TRUE(rise.gameObject().activeInHierarchy());
    EXPECT_EQ(rise.text, "+200");
    // y grows downwards: the text's bottom edge must lie above the button's top edge, with one
    // unit of tolerance.
    EXPECT_LT(rise.rect.y + rise.rect.h, element(g.world, "RewardingAdsButton").rect.y + 1)
        << "rising from the reward button";

    // With 600 coins: the 1000-coin skin opens the popup and is no purchase; the 500-coin one is.
    ASSERT_EQ(g.run("pref set secure CoinCountPP 600\nreload\nframes 5\n"
                    "click OpenTotalThemeMastah\nframes 2\nclick UnlockBasicZelk3\nframes 2\n"
                    "click CloseNotEnoughCoinsYo\nframes 2\nclick UnlockBasicZelk2\nframes 2\n"
                    "dump audio\n"),
              0)
        << g.err.str();
    // The sound list carries on across the reload, so the reward from the first scene is still in
    // it and the count below stays at one.
    names = soundNames(g.printed()[0]);
    EXPECT_EQ(names.back(), "purchase");
    EXPECT_EQ(std::count(names.begin(), names.end(), "purchase"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "reward"), 1) << "a purchase is no payout";
}

// A cause reads "what killed the cube after the platform it was last on". The table shows that the
// first part decides the words, and that an empty cause gives empty words.
TEST(FeedbackTest, EveryKindOfDeathIsToldInWords) {
    const struct {
        const char* cause;
        const char* words;
    } cases[] = {
        {"DeathZoneBelow after BasicPlatform", "Fell off the track"},
        {"DeathZoneBelow after BasicPlatformJump", "Fell off the track"},
        {"Spikes after SpikePlatform", "Hit the spikes"},
        {"BasicPlatformTurnLeft after BasicPlatformTurnLeft", "The platform sank"},
        {"BasicPlatform after BasicPlatform", "The platform sank"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The case's index, from its address less that of the first element; a failure can then be
        // traced even for the entry whose cause is empty.
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(cases)));
        EXPECT_EQ(deathCauseInWords(c.cause), c.words) << c.cause;
    }
    // The names the words rely on are the scene's: the death zone below and the spike beds.
    ConsoleGame g(11);
    ASSERT_EQ(g.run("frames 120\n"), 0);
    // Many objects share a name, and the set keeps each name once.
    std::set<std::string> deathZones;
    for (const auto& o : g.world.objects()) {
        if (o->compareTag(tags::DeathZone)) {
            deathZones.insert(o->name());
        }
    }
    EXPECT_TRUE(deathZones.count("DeathZoneBelow"));
    EXPECT_TRUE(deathZones.count("Spikes"));
}

TEST(FeedbackTest, TheStartScreenShowsTheBestAndTheBalance) {
    ConsoleGame g(11);
    g.encrypted.SetInt(keys::HighScore, 42);
    g.encrypted.SetInt(keys::CoinCountPP, 310);
    // Both values are stored first, since the start screen is filled from them when the scene
    // loads.
    g.world.loadScene(gameSceneName);
    ASSERT_EQ(g.run("frames 5\n"), 0);
    EXPECT_EQ(element(g.world, "StartBestText").text, "BEST 42");
    EXPECT_EQ(element(g.world, "StartCoinsText").text, "310");
}

} // namespace
} // namespace zelk::testing

namespace zelk::testing {
namespace {

// Plays far enough to have turns and jumps laid, then runs no more frames. The windows and the
// cube's place are set by hand and lateUpdate is called directly, so no frame can change the flags
// or recycle the platforms behind the collected pointers.
TEST(FeedbackTest, AMarkLightsWhileItsWindowIsOpenAtItsPlatformOnly) {
    ConsoleGame g(11);
    ASSERT_EQ(g.run("frames 60\nclick CloseTut\nframes 5\nclick BeginGame\nautoplay on\n"
                    "seconds 20\nautoplay off\n"),
              0)
        << g.err.str();
    std::vector<WindowCue*> cues;
    for (const auto& o : g.world.objects()) {
        if (auto* cue = o->behaviour<WindowCue>(); cue && o->activeInHierarchy()) {
            cues.push_back(cue);
        }
    }
    ASSERT_GE(cues.size(), 2u) << "a laid track has turns and jumps";
    WindowCue& here = *cues.front();
    PlayerController& p = g.player();
    // The cube at this mark's platform with each window open in turn: only the matching kind
    // lights, and only here.
    const engine::Vec3 at = here.gameObject().parent()->position();
    for (CueWindow open :
         {CueWindow::TurnRight, CueWindow::TurnLeft, CueWindow::JumpUp, CueWindow::JumpDown}) {
        // Exactly one of the four flags is true on each pass, so a mark that reacts to another
        // kind of window shows up.
        p.canTurnRight = open == CueWindow::TurnRight;
        p.canTurnLeft = open == CueWindow::TurnLeft;
        p.canJumpUp = open == CueWindow::JumpUp;
        p.canJumpDown = open == CueWindow::JumpDown;
        p.gameObject().setPosition(at + engine::Vec3{0, 0.5f, 0});
        for (WindowCue* cue : cues) {
            cue->lateUpdate();
            const engine::Vec3 d = cue->gameObject().position() - at;
            // Distance on the ground only, height left out, and compared as squares to avoid a
            // root. With a reach of 1, a mark off by 0.6 on both axes is near (0.72), one off by 1
            // on both is not (2).
            const bool near = d.x * d.x + d.z * d.z <= cue->reach * cue->reach;
            // Comparing the two truths catches both errors: a mark lit when it should be dark and
            // one dark when it should be lit. Marks on neighbouring platforms are checked too, not
            // only `here`.
            EXPECT_EQ(cue->mark->material == cue->lit, near && cue->window == open);
        }
    }
    p.canTurnRight = p.canTurnLeft = p.canJumpUp = p.canJumpDown = false;
    // The mark changes its material in lateUpdate, so clearing the flags alone would leave it as
    // it was.
    here.lateUpdate();
    EXPECT_EQ(here.mark->material, here.normal) << "dark again once the window closes";
}

} // namespace
} // namespace zelk::testing
