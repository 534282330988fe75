/*
 * Feeds short text scripts to a console over a small hand-built scene, then checks the exit code,
 * the error text, the printed JSON and the state of the world. The scene's button and hold control
 * report to one shared probe, so the effect of input can be read as counts. The fixture's run
 * helper moves printed lines into a list, and both that list and the error text keep growing
 * within a test. A click is delivered only when a frame runs, so a script has to step a frame
 * before its count is checked.
 */
#include "console/Console.h"

#include "console/ConsoleWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace zelk::testing {
namespace {

using nlohmann::json;

// What the test scene's controls saw.
struct Probe {
    int clicks = 0;
    int presses = 0;
    int releases = 0;
    std::vector<bool> appPauses;
};

// Records the pause flags in the order they arrive. The probe belongs to the fixture rather than
// the scene, so what it holds is not reset when a reload builds new behaviours.
class PauseListener : public engine::Behaviour {
public:
    explicit PauseListener(Probe& probe) : probe_(probe) {}
    void appPause(bool paused) override { probe_.appPauses.push_back(paused); }

private:
    Probe& probe_;
};

// A canvas with a "Go" button at the top, a hold control below it, and a panel that covers
// the button when shown.
void buildTestScene(engine::World& world, Probe& probe) {
    engine::GameObject& canvas = world.createObject("Canvas");
    // The canvas spans the full 1080 by 1920 screen, so it is taken out of hit testing and cannot
    // itself be what a pointer lands on.
    canvas.addUi(engine::UiKind::Canvas, {0, 0, 1080, 1920}).raycastTarget = false;
    canvas.addBehaviour<PauseListener>(probe);

    engine::UiElement& go =
        world.createObject("GoButton", &canvas).addUi(engine::UiKind::Button, {100, 100, 200, 100});
    // The click command looks a button up by this action, not by the object's name, which is why
    // scripts say "Go" and not "GoButton".
    go.action = "Go";
    go.onClick = [&probe] { ++probe.clicks; };

    engine::UiElement& hold = world.createObject("Hold", &canvas)
                                  .addUi(engine::UiKind::HoldControl, {0, 1000, 1080, 900});
    hold.onPress = [&probe] { ++probe.presses; };
    hold.onRelease = [&probe] { ++probe.releases; };

    // The panel spans y 0 to 500, which takes in the button at y 100 to 200 but leaves the hold
    // control, starting at y 1000, uncovered. It starts hidden so that tests can switch the
    // covering on.
    engine::GameObject& cover = world.createObject("Cover", &canvas);
    cover.addUi(engine::UiKind::Panel, {0, 0, 1080, 500});
    cover.setActive(false);

    engine::GameObject& cube = world.createObject("Cube");
    cube.setTag("Player");
    // These coordinates have exact binary forms, so the reload test can compare the dumped numbers
    // for equality with no tolerance.
    cube.setPosition({1.5f, 0.25f, -2});
}

// The leading :: is needed for GoogleTest's namespace, because a plain "testing" in here finds
// zelk::testing, where ConsoleWorld lives.
class ConsoleTest : public ::testing::Test, public testing::ConsoleWorld {
protected:
    ConsoleTest() : ConsoleWorld(7) {
        // Loading waits for the constructor body because the builder captures the probe, a member
        // that does not exist yet while the base class is being constructed. The builder runs
        // again on a reload, so it must create the whole scene each time.
        load([this](engine::World& w) { buildTestScene(w, probe); });
    }

    // Runs a script; the exit code, with stdout lines parsed as JSON into `dumps`.
    int run(const std::string& script, bool printsJson = true) {
        std::istringstream in(script);
        const int code = console.run(in, "test.txt", err);
        std::string line;
        // With printsJson false the text stays unread in the stream. Output that is not JSON needs
        // this, since parsing it would throw.
        while (printsJson && std::getline(out, line)) {
            dumps.push_back(json::parse(line));
        }
        // Reading to the end leaves the end-of-file and fail flags set, and with them set the next
        // script's output would not be written.
        out.clear();
        return code;
    }

    Probe probe;
    std::ostringstream err;
    std::vector<json> dumps;
};

// The frame counts add up across the script: 3, then 60 more for one second, then 15 for half a
// second at 1/30, then 1, giving 3, 63, 78 and 79. The frame length stays as set until the next
// frame-length line.
TEST_F(ConsoleTest, FramesAndSecondsStepTheLoopWithTheChosenFrameLength) {
    ASSERT_EQ(run("frames 3\ndump time\n"
                  "seconds 1\ndump time\n"
                  "frame-length 1/30\nseconds 0.5\ndump time\n"
                  "frame-length 0.02\nframes 1\ndump time\n"),
              0)
        << err.str();
    ASSERT_EQ(dumps.size(), 4u);
    EXPECT_EQ(dumps[0]["frame"], 3);
    EXPECT_EQ(dumps[1]["frame"], 63); // 1 s at 1/60 is 60 frames, not 61
    EXPECT_EQ(dumps[2]["frame"], 78);
    EXPECT_EQ(dumps[3]["frame"], 79);
    EXPECT_NEAR(dumps[3]["realtime"].get<double>(), 3.0 / 60 + 1 + 0.5 + 0.02, 1e-5);
    EXPECT_EQ(dumps[3]["timeScale"], 1.0);
    EXPECT_EQ(dumps[3]["fixedDeltaTime"], 0.02); // the float 0.02f printed as 0.02
    EXPECT_EQ(dumps[3]["targetFrameRate"], -1);
    for (const char* field : {"time", "fixedSteps"}) {
        EXPECT_TRUE(dumps[3].contains(field)) << field;
    }
}

TEST(FramesFor, CountsWholeFramesDespiteFloatRounding) {
    struct Case {
        double seconds;
        float frameLength;
        std::int64_t frames;
    };
    // The cases rule out simple rounding either way. 1.0f / 60 is slightly above 1/60, so one
    // second divides to just under 60 and rounding down would give 59; 0.7f is slightly below 0.7,
    // so 2.1 divides to just over 3 and rounding up would give 4. A true part frame still counts
    // as one: 1 / 0.3 is 3.33 and gives 4. A frame length of zero gives no frames.
    const Case cases[] = {
        {1, 1.0f / 60, 60},   {0.5, 1.0f / 60, 30}, {1, 1.0f / 30, 30}, {2.1, 0.7f, 3},
        {1, 0.3f, 4},         {0, 1.0f / 60, 0},    {1, 0, 0},          {3600, 1.0f / 60, 216000},
        {0.01, 1.0f / 60, 1},
    };
    for (const Case& c : cases) {
        // The loop variable is a reference into the array, so subtracting the address of the first
        // element gives the index of the case.
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(cases)));
        EXPECT_EQ(console::framesFor(c.seconds, c.frameLength), c.frames)
            << c.seconds << " s at " << c.frameLength;
    }
}

TEST_F(ConsoleTest, ABadLineStopsTheScriptAfterTheLinesBeforeItTookEffect) {
    EXPECT_EQ(run("frames 3\npref set plain FPS30 1\n\nfly away\nframes 5\n"), 2);
    EXPECT_EQ(world.time().frameCount, 3);
    EXPECT_EQ(plain.values.at("FPS30"), 1);
    EXPECT_EQ(err.str(), "test.txt:4: unknown command 'fly' (try 'help')\n");
}

// Frame lengths from 0.0001 s to 1 s, and no `seconds` of more frames than `frames` allows:
// a length of 1e-30 once made `seconds 1` run no frame through an undefined conversion.
TEST_F(ConsoleTest, FrameLengthAndSecondsTakeOnlyValuesThatMakeSense) {
    struct Case {
        std::string script;
        int code;
        std::int64_t frames;
        std::string message;
    };
    // A refused frame-length ends its script, so the line after it runs no frames. In the fourth
    // case both values are in range by themselves, but 1000000 / 0.0001 is ten thousand million
    // frames, ten times the limit.
    const Case cases[] = {
        {"frame-length 0\nframes 2\n", 2, 0,
         "test.txt:1: frame-length: S must be a number from "
         "0.0001 to 1, got '0'"},
        {"frame-length 1e-30\nseconds 1\n", 2, 0, "test.txt:1: frame-length: S must be"},
        {"frame-length 2\n", 2, 0, "test.txt:1: frame-length: S must be"},
        {"frame-length 0.0001\nseconds 1000000\n", 2, 0,
         "test.txt:2: seconds: 1e+06 s at a frame length of 0.0001 s is more than 1000000000 "
         "frames"},
        {"frame-length 1\nseconds 3\n", 0, 3, ""},
        {"frame-length 0.0001\nseconds 0.001\n", 0, 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // All cases share one world whose frame count carries over, so each is measured as a
        // difference.
        const std::int64_t before = world.time().frameCount;
        err.str("");
        EXPECT_EQ(run(c.script), c.code);
        EXPECT_EQ(world.time().frameCount - before, c.frames);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
}

// A line is at most 64 KiB: a script of NUL bytes (or /dev/zero) once grew one line until memory
// ran out, and exited 0.
TEST_F(ConsoleTest, AnOverlongLineStopsTheScriptWithItsLineAndAShortPrefix) {
    EXPECT_EQ(run("frames 2\n" + std::string(200'000, '\0') + "\nframes 5\n"), 2);
    EXPECT_EQ(world.time().frameCount, 2);
    std::string prefix;
    // Only the first 32 bytes are quoted, and each NUL appears as the four visible characters
    // \x00, which keeps the message short and printable.
    for (int i = 0; i < 32; ++i) {
        prefix += "\\x00";
    }
    EXPECT_EQ(err.str(),
              "test.txt:2: the line is longer than 65536 bytes (it begins '" + prefix + "'...)\n");
    err.str("");
    EXPECT_EQ(run(std::string(65536, '#') + "\nframes 1\n"), 0) << err.str(); // at the limit
}

// A stream buffer that fails, as a file's does on an I/O error: after `good` bytes it throws.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(std::string good) : good_(std::move(good)) {
        // The read area points into the member string, so that string has to be in place first and
        // must not change while the buffer is being read.
        setg(good_.data(), good_.data(), good_.data() + good_.size());
    }

protected:
    // Called once the good bytes are used up. A standard input stream catches the exception and
    // sets its bad bit, so the reader sees a failed stream and not an ordinary end of file.
    int_type underflow() override { throw std::ios_base::failure("read error"); }

private:
    std::string good_;
};

TEST_F(ConsoleTest, AScriptThatCannotBeReadToItsEndFailsWithExitCode2) {
    FailingBuffer buffer("frames 2\nfra");
    std::istream in(&buffer);
    EXPECT_EQ(console.run(in, "test.txt", err), 2);
    EXPECT_EQ(world.time().frameCount, 2);
    EXPECT_EQ(err.str(), "test.txt:2: cannot read the script to its end (a read error)\n");
}

TEST_F(ConsoleTest, QuitStopsTheScript) {
    // The unknown command after quit would give exit code 2 if it were reached, so the 0 shows
    // that the rest is skipped.
    EXPECT_EQ(run("frames 1\nquit\nframes 5\nfly\n"), 0);
    EXPECT_EQ(world.time().frameCount, 1);
}

TEST_F(ConsoleTest, ClickGoesThroughHitTestingInTheNextFrame) {
    ASSERT_EQ(run("click Go\n"), 0) << err.str();
    // The command only queues the pointer input; hit testing happens in the frame that follows, so
    // nothing has been clicked yet.
    EXPECT_EQ(probe.clicks, 0);
    ASSERT_EQ(run("frames 1\n"), 0);
    EXPECT_EQ(probe.clicks, 1);

    object("Cover").setActive(true);
    EXPECT_EQ(run("click Go\n"), 2);
    EXPECT_EQ(err.str(),
              "test.txt:1: click: no shown, uncovered, on-screen button with action 'Go' "
              "(clickable now: none)\n");

    object("Cover").setActive(false);
    object("GoButton").setActive(false);
    err.str("");
    EXPECT_EQ(run("click Go\n"), 2);
    EXPECT_NE(err.str().find("no shown, uncovered, on-screen button"), std::string::npos);
    err.str("");
    EXPECT_EQ(run("click Stop\n"), 2);
    EXPECT_EQ(probe.clicks, 1);
}

TEST_F(ConsoleTest, AFailedClickListsWhatCanBeClicked) {
    EXPECT_EQ(run("click BeginGame\n"), 2);
    EXPECT_NE(err.str().find("(clickable now: Go)"), std::string::npos) << err.str();
}

TEST_F(ConsoleTest, PressAndReleaseHoldTheControlEvenAcrossAClick) {
    // The click falls between press and release. Exactly one release shows that it neither ended
    // the hold early nor swallowed the later release.
    ASSERT_EQ(run("press\nframes 1\nclick Go\nframes 1\nrelease\nframes 1\n"), 0) << err.str();
    EXPECT_EQ(probe.presses, 1);
    EXPECT_EQ(probe.clicks, 1);
    EXPECT_EQ(probe.releases, 1);

    object("Hold").setActive(false);
    EXPECT_EQ(run("press\n"), 2);
    EXPECT_NE(err.str().find("press: no hold control is shown and uncovered"), std::string::npos);
}

TEST_F(ConsoleTest, TapPressesAndReleasesAtAPoint) {
    ASSERT_EQ(run("tap 150 150\ntap 900 150\nframes 1\n"), 0) << err.str();
    EXPECT_EQ(probe.clicks, 1); // the second tap misses the button
    // The screen is 1080 wide, so x = 1081 lies outside it and is refused, unlike a tap that
    // merely hits no button.
    EXPECT_EQ(run("tap 1081 5\n"), 2);
}

TEST_F(ConsoleTest, AppPauseAndResumeReachTheBehaviours) {
    // No frame is stepped here: the behaviours hear of both changes while the commands themselves
    // run.
    ASSERT_EQ(run("app pause\napp resume\n"), 0);
    EXPECT_EQ(probe.appPauses, (std::vector<bool>{true, false}));
}

TEST_F(ConsoleTest, ReloadRebuildsTheSceneAtTimeScaleOne) {
    object("Cube").setPosition({9, 9, 9});
    world.time().timeScale = 0.0001f;
    const auto loads = world.sceneLoads();
    ASSERT_EQ(run("reload\ndump objects\ndump time\n"), 0) << err.str();
    EXPECT_EQ(world.sceneLoads(), loads + 1);
    EXPECT_EQ(world.time().timeScale, 1.0f);
    // Objects are listed in creation order and the cube is created last, so it is the last entry.
    const json cube = dumps[0].back();
    EXPECT_EQ(cube["name"], "Cube");
    EXPECT_EQ(cube["position"], json({1.5, 0.25, -2.0}));
}

TEST_F(ConsoleTest, DumpObjectsListsNameTagActivityAndPosition) {
    object("Cover").setActive(true);
    object("Canvas").setActive(false);
    ASSERT_EQ(run("dump objects\n"), 0);
    ASSERT_EQ(dumps.size(), 1u);
    const json& list = dumps[0];
    // The order is Canvas, GoButton, Hold, Cover, Cube, which the indices below rely on.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0], json({{"name", "Canvas"},
                             {"tag", "Untagged"},
                             {"active", false},
                             {"position", {0.0, 0.0, 0.0}}}));
    EXPECT_EQ(list[3]["active"], false); // the cover: enabled, but its canvas is not
    EXPECT_EQ(list[4]["tag"], "Player");
}

TEST_F(ConsoleTest, LogPrintsOnlyTheLinesSinceTheLastLog) {
    world.log().write("one");
    world.log().write("two");
    ASSERT_EQ(run("log\nlog\n"), 0);
    world.log().write("three");
    ASSERT_EQ(run("log\n"), 0);
    // One log command prints one array, even when there is nothing new. The empty one is spelled
    // json::array() because empty braces would make a null.
    EXPECT_EQ(dumps, (std::vector<json>{{"one", "two"}, json::array(), {"three"}}));
}

TEST_F(ConsoleTest, PreferencesGoThroughTheRightStoreAndStaySeparate) {
    ASSERT_EQ(run("pref set plain CoinCountPP 5\n"
                  "pref set secure HighScore -7\n"
                  "pref set plain SomethingElse 3\n"
                  "pref get plain CoinCountPP\n"
                  "pref get secure CoinCountPP\n"
                  "pref get plain SomethingElse\n"
                  "dump prefs\n"),
              0)
        << err.str();
    // Comparing the whole map also shows that reading the absent CoinCountPP from this store did
    // not create an entry.
    EXPECT_EQ(secure.values, (decltype(secure.values){{"HighScore", -7}}));
    EXPECT_EQ(dumps[0],
              json({{"store", "plain"}, {"key", "CoinCountPP"}, {"present", true}, {"value", 5}}));
    EXPECT_EQ(
        dumps[1],
        json({{"store", "secure"}, {"key", "CoinCountPP"}, {"present", false}, {"value", 0}}));
    EXPECT_EQ(dumps[2]["value"], 3); // any key may be read and written
    // The prefs dump walks the key table only.
    EXPECT_EQ(dumps[3], json({{"plain", {{"CoinCountPP", 5}}}, {"secure", {{"HighScore", -7}}}}));
}

TEST_F(ConsoleTest, PreferenceCommandsSayWhenThereAreNoStores) {
    // The stores are removed after the console was built, so this also requires the console to
    // look them up when a command runs.
    context.plainStore = nullptr;
    context.encryptedStore = nullptr;
    EXPECT_EQ(run("frames 1\ndump prefs\n"), 2);
    EXPECT_EQ(err.str(), "test.txt:2: this run has no preference stores\n");
}

TEST_F(ConsoleTest, OtherSubsystemsRegisterCommandsDumpsAndFrameHooks) {
    int hookCalls = 0;
    std::vector<std::string> said;
    // The rule accepts one word or more, so the handler loops over however many were given. The
    // handlers refer to locals of this test, so scripts using them must run before it returns.
    console.addCommand("say", {console::ArgRule::word("WORD").andMore()}, "say words",
                       [&](const console::CommandArgs& args) {
                           for (std::size_t i = 0; i < args.size(); ++i) {
                               said.push_back(args.word(i));
                           }
                       });
    console.addDump("hooks", [&] { return json{{"calls", hookCalls}}; });
    console.addBeforeFrame([&] {
        ++hookCalls;
        EXPECT_EQ(world.time().frameCount, hookCalls - 1); // before the frame runs
    });
    ASSERT_EQ(run("say a b\nframes 2\nseconds 0.05\ndump hooks\n"), 0) << err.str();
    EXPECT_EQ(said, (std::vector<std::string>{"a", "b"}));
    // Two frames from the first line and three from 0.05 s at 1/60 make five calls.
    EXPECT_EQ(dumps[0], json({{"calls", 5}}));

    // A name can be registered once, and the built-in names count as taken: "say" was added above
    // and "time" comes with the console.
    EXPECT_THROW(console.addCommand("say", {}, "", [](const console::CommandArgs&) {}),
                 std::logic_error);
    EXPECT_THROW(console.addDump("time", [] { return json(); }), std::logic_error);
    EXPECT_EQ(run("dump nothing\n"), 2);
    EXPECT_NE(err.str().find("WHAT must be one of time, objects, hash, audio, prefs, hooks"),
              std::string::npos)
        << err.str();
}

TEST_F(ConsoleTest, AHandlerErrorStopsAtItsLine) {
    // The handler supplies only its reason; the console puts the script name and line number in
    // front of it.
    console.addCommand("fail", {}, "",
                       [](const console::CommandArgs&) { throw console::CommandError("no luck"); });
    EXPECT_EQ(run("frames 1\n\nfail\nframes 1\n"), 2);
    EXPECT_EQ(err.str(), "test.txt:3: no luck\n");
    EXPECT_EQ(world.time().frameCount, 1);
}

TEST_F(ConsoleTest, ScreenshotGoesThroughTheFrameDriver) {
    EXPECT_EQ(run("frames 1\nscreenshot shot.png\n"), 2);
    EXPECT_EQ(err.str(), "test.txt:2: screenshot: screenshot needs the window (run without "
                         "--headless)\n");

    // Stands in for a driver that can take pictures: it notes the path and reports success, so no
    // image is written.
    struct Camera : headless::HeadlessFrameDriver {
        using headless::HeadlessFrameDriver::HeadlessFrameDriver;
        bool screenshot(const std::string& path, std::string&) override {
            shots.push_back(path);
            return true;
        }
        std::vector<std::string> shots;
    } camera{world};
    // A second console over the same world, differing only in its driver, shows that the driver
    // decides whether a screenshot succeeds.
    console::Console windowed(world, context, camera, out);
    std::istringstream script("screenshot a.png\n");
    EXPECT_EQ(windowed.run(script, "w.txt", err), 0);
    EXPECT_EQ(camera.shots, std::vector<std::string>{"a.png"});
}

TEST_F(ConsoleTest, HelpListsEveryCommandWithItsUsage) {
    ASSERT_EQ(run("help\n", false), 0);
    EXPECT_NE(out.str().find("pref set plain|secure KEY VALUE"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("dump time|objects|hash|audio|prefs"), std::string::npos);
}

} // namespace
} // namespace zelk::testing
