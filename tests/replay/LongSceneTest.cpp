// A scene may last an evening before its run starts: the recorder's memory stays bounded, and
// the replay the game keeps is one it reads back and verifies. Exact frame lengths throughout.

#include "config/Settings.h"
#include "engine/World.h"
#include "game/scene/GameContext.h"
#include "platform/scripted/ScriptedServices.h"
#include "platform/stores/MemoryPreferenceStores.h"
#include "replay/ReplayFormat.h"
#include "sim/LaunchScene.h"
#include "sim/SettingsLoader.h"
#include "support/RunProcess.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

using nlohmann::json;

using platform::MemoryStores;

const Settings& settings() {
    static const Settings loaded = SettingsLoader::load(ZELK_SOURCE_DIR "/config/zelk-drift.toml");
    return loaded;
}

TEST(LongScenes, HoursOnTheStartScreenThenARunKeepAReplayThatVerifies) {
    testing::TempDir scratch;
    // Three hours of start screen in frames of a second (each a third of a second of game time,
    // the engine's cap), then a run to its end.
    const auto played = testing::runScriptIn(scratch,
                                             "frames 60\nclick CloseTut\nframe-length 1\n"
                                             "frames 10800\nframe-length 1/60\nclick BeginGame\n"
                                             "frames 1\nseconds 30\ndump run\n",
                                             9);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const json run = played.jsonLines().at(0);
    ASSERT_FALSE(run["alive"].get<bool>());
    const auto verified =
        testing::runZelk({"--verify", (scratch / "data/best-run.replay").string()});
    ASSERT_EQ(verified.exitCode, 0) << verified.err;
    EXPECT_EQ(verified.jsonLines().at(0)["score"], run["score"]);
}

TEST(LongScenes, TheRecordersMemoryStaysBounded) {
    engine::World world(engine::WorldOptions{.seed = 5});
    MemoryStores stores;
    services::ScriptedServices services(world);
    LaunchScene scene(world, settings(), stores, services, nullptr);

    // A steady rate costs next to nothing a frame (the float 1/60 s rounds to a pattern of
    // whole microseconds that shifts now and then); four bytes a frame would be 120 KB here.
    for (int frame = 0; frame < 30'000; ++frame) {
        world.runFrame(1.0f / 60.0f);
    }
    EXPECT_LT(scene.recorder.recordedBytes(), 1024u);

    // A scene longer than any replay holds stops being recorded, and says so, rather than keep
    // a replay no reader would take.
    const std::size_t frames = scene.recorder.currentFrames();
    const auto cap = static_cast<int>(replay::maxRecordedMicros / 10'000'000) + 10;
    for (int frame = 0; frame < cap; ++frame) {
        world.runFrameMicros(10'000'000);
    }
    EXPECT_LE(scene.recorder.currentFrames(), frames + cap);
    const std::size_t stoppedAt = scene.recorder.currentFrames();
    const std::size_t bytesAt = scene.recorder.recordedBytes();
    world.runFrameMicros(16'667);
    EXPECT_EQ(scene.recorder.currentFrames(), stoppedAt);
    EXPECT_EQ(scene.recorder.recordedBytes(), bytesAt);
    bool logged = false;
    for (const std::string& line : world.log().lines()) {
        logged = logged || line.find("not recorded") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

} // namespace
} // namespace zelk::testing
