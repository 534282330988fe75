// The kept replays' files, written by their worker: what was handed over is on disk at a normal
// exit, and a write that fails is logged and leaves the earlier best the best.

#include "engine/Log.h"
#include "platform/stores/ReplayFiles.h"
#include "replay/ReplayFormat.h"
#include "replay/Versions.h"
#include "support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

std::vector<std::uint8_t> runScoring(std::int32_t score) {
    replay::Replay r;
    r.simulationVersion = replay::simulationVersion;
    r.seed = 5;
    r.frameMicros.assign(300, 16667);
    r.claimed = {true, score, score / 10, 0, 1000};
    return replay::encodeReplay(r);
}

std::int32_t scoreIn(const std::filesystem::path& file) {
    return replay::decodeReplay(platform::readReplayFile(file)).claimed.score;
}

void end(platform::ReplayFiles& files, std::int32_t score) {
    files.runEnded(runScoring(score), {true, score, score / 10, 0, 1000}, 0, false);
}

TEST(KeptReplays, EveryRunHandedOverIsOnDiskAtANormalExit) {
    TempDir dir;
    {
        engine::Log log;
        platform::ReplayFiles files(dir.path(), log);
        // Runs ending faster than their files are written: each file gets the latest of its kind.
        for (const std::int32_t score : {40, 70, 10, 55, 20}) {
            end(files, score);
        }
        EXPECT_EQ(files.bestScore(), 70);
    }
    EXPECT_EQ(scoreIn(dir.path() / platform::ReplayFiles::lastName), 20);
    EXPECT_EQ(scoreIn(dir.path() / platform::ReplayFiles::bestName), 70);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_NE(entry.path().extension(), ".new") << "no half-written file is left behind";
    }
}

TEST(KeptReplays, AFailedWriteIsLoggedAndTheEarlierBestStaysTheBest) {
    TempDir dir;
    engine::Log log;
    platform::ReplayFiles files(dir.path(), log);
    end(files, 10);
    files.settle();
    // The best's file cannot be written beside it (its temporary name is taken by a folder).
    const auto blocker = dir.path() / (std::string(platform::ReplayFiles::bestName) + ".new");
    std::filesystem::create_directory(blocker);
    end(files, 30);
    files.settle();
    const auto& lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("could not keep the replay best-run.replay (create") != std::string::npos;
    }));
    EXPECT_EQ(files.bestScore(), 10);
    EXPECT_EQ(scoreIn(files.bestPath()), 10);
    EXPECT_EQ(scoreIn(files.lastPath()), 30) << "the last run's file is not held up by it";

    // A later run between the two is the best now: the failed one was never kept.
    std::filesystem::remove(blocker);
    end(files, 20);
    files.settle();
    EXPECT_EQ(files.bestScore(), 20);
    EXPECT_EQ(scoreIn(files.bestPath()), 20);
}

} // namespace
} // namespace zelk::testing
