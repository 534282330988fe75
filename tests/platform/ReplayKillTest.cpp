// The kept replays survive a crash: a child keeps finished runs of growing scores and is killed
// with SIGKILL at seeded moments (the files are written by the replays' worker, so the kill may
// come in the middle of any of their writes); after every kill the best run's file reads back
// whole, with at least the score of the last run the child was told was kept (settled).
//   ZELK_KILL_RUNS=1000 ./build/dev/tests/platform_tests --gtest_filter='KilledWhileKeeping*'

#include "engine/Log.h"
#include "platform/stores/ReplayFiles.h"
#include "replay/ReplayFormat.h"
#include "replay/Versions.h"
#include "support/TempDir.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace zelk::testing {
namespace {

replay::Replay runScoring(std::int32_t score) {
    replay::Replay r;
    r.simulationVersion = replay::simulationVersion;
    r.seed = 99;
    r.frameMicros.assign(2000 + static_cast<std::size_t>(score % 50), 16667);
    r.frameMicros[7] = 15000 + static_cast<std::uint32_t>(score); // every run's bytes differ
    r.claimed = {true, score, score / 10, score % 7, 1000};
    return r;
}

[[noreturn]] void keepForever(const std::filesystem::path& folder, std::int32_t from, int fd) {
    engine::Log log;
    platform::ReplayFiles files(folder, log);
    for (std::int32_t score = from;; ++score) {
        const replay::Replay r = runScoring(score);
        files.runEnded(replay::encodeReplay(r), r.claimed, 0, false);
        if (score % 3 == 0) {
            continue; // still being written when the next run ends, or replaced by it
        }
        files.settle();
        if (write(fd, &score, sizeof score) != sizeof score) {
            _exit(3);
        }
    }
}

TEST(KilledWhileKeepingReplays, TheBestRunsFileIsAlwaysWholeAndAtLeastTheLastKept) {
    const char* runsText = std::getenv("ZELK_KILL_RUNS");
    const long runs = runsText && *runsText ? std::strtol(runsText, nullptr, 10) : 30;
    std::mt19937 random(20261225);
    TempDir dir;
    std::int32_t kept = 0;
    for (long run = 0; run < runs; ++run) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            keepForever(dir.path(), kept + 1, fds[1]);
        }
        close(fds[1]);
        const long killAfter = static_cast<long>(random() % 20);
        std::int32_t score = 0;
        for (long got = 0; got < killAfter; ++got) {
            ASSERT_EQ(read(fds[0], &score, sizeof score), static_cast<ssize_t>(sizeof score));
            kept = score;
        }
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        while (read(fds[0], &score, sizeof score) == static_cast<ssize_t>(sizeof score)) {
            kept = score;
        }
        close(fds[0]);
        if (kept == 0) {
            continue; // killed before the first run was kept
        }
        const auto best = dir.path() / platform::ReplayFiles::bestName;
        replay::Replay back;
        ASSERT_NO_THROW(back = replay::decodeReplay(platform::readReplayFile(best)))
            << "run " << run;
        EXPECT_GE(back.claimed.score, kept) << "run " << run;
        EXPECT_LE(back.claimed.score, kept + 2) << "at most the ones in flight at the kill";
        EXPECT_EQ(back.frameMicros, runScoring(back.claimed.score).frameMicros) << "run " << run;
    }
    EXPECT_GT(kept, 0);
}

} // namespace
} // namespace zelk::testing
