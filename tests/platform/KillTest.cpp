// Crash safety: a child process saves in a loop and is killed with SIGKILL at seeded moments.
// Every write it reported as done must be there after reopening, nothing half-applied.
//
// Knobs (environment): ZELK_KILL_RUNS, the number of kills (default 30; run 1000 or more by
// hand), and ZELK_KILL_SEED, the seed of the kill moments.
//   ZELK_KILL_RUNS=1000 ./build/dev/tests/platform_tests --gtest_filter='KilledWhileSaving.*'

#include "StoreFixture.h"
#include "game/run/PreferenceKeys.h"
#include "support/TempDir.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace zelk::testing {
namespace {

struct Report {
    std::int32_t keyIndex;
    std::int32_t value;
};
static_assert(sizeof(Report) <= PIPE_BUF); // each report reaches the pipe whole

long envNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

bool isPlain(std::size_t key) {
    return keys::All[key].store == keys::Store::Plain;
}

std::int32_t readKey(Launch& launch, std::size_t key) {
    const auto name = keys::All[key].name;
    return isPlain(key) ? launch.plain.GetInt(name) : launch.encrypted.GetInt(name);
}

// The child: every key of both stores, in turn, with values that only grow.
[[noreturn]] void saveForever(const std::filesystem::path& folder, int reportFd) {
    Launch launch(folder);
    std::int32_t value = 0;
    for (std::size_t key = 0; key < keys::All.size(); ++key) {
        value = std::max(value, readKey(launch, key));
    }
    while (true) {
        ++value;
        for (std::size_t key = 0; key < keys::All.size(); ++key) {
            const auto name = keys::All[key].name;
            if (isPlain(key)) {
                launch.plain.SetInt(name, value);
            } else {
                launch.encrypted.SetInt(name, value);
            }
            const Report report{static_cast<std::int32_t>(key), value};
            if (write(reportFd, &report, sizeof report) != sizeof report) {
                _exit(3);
            }
        }
    }
}

TEST(KilledWhileSaving, EveryReportedWriteSurvivesAndNothingIsHalfApplied) {
    const long runs = envNumber("ZELK_KILL_RUNS", 30);
    std::mt19937 random(static_cast<std::uint32_t>(envNumber("ZELK_KILL_SEED", 20261223)));
    TempDir dir;
    std::array<std::int32_t, keys::All.size()> reported{};
    std::array<bool, keys::All.size()> written{};
    long reportsTotal = 0;
    long unreportedCommits = 0;

    for (long run = 0; run < runs; ++run) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            saveForever(dir.path(), fds[1]);
        }
        close(fds[1]);
        // The write the child makes next: key 0 of a new round when it has reported nothing yet.
        Report next{0, *std::max_element(reported.begin(), reported.end()) + 1};
        // Some kills land while the child is still opening the store.
        const long killAfter = static_cast<long>(random() % 60);
        // Takes one report; false (with the failure recorded) when it is not the write due next.
        auto take = [&](const Report& report) {
            if (report.keyIndex != next.keyIndex || report.value != next.value) {
                ADD_FAILURE() << "run " << run << ": reported key " << report.keyIndex << " = "
                              << report.value << ", expected key " << next.keyIndex << " = "
                              << next.value;
                return false;
            }
            const bool lastKey = report.keyIndex + 1 == static_cast<std::int32_t>(keys::All.size());
            next = {lastKey ? 0 : report.keyIndex + 1, lastKey ? report.value + 1 : report.value};
            reported[report.keyIndex] = report.value;
            written[report.keyIndex] = true;
            ++reportsTotal;
            return true;
        };
        Report report{};
        // Stops at the first missing or unexpected report; the child is killed either way.
        bool inOrder = true;
        for (long got = 0; inOrder && got < killAfter; ++got) {
            inOrder = read(fds[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
            EXPECT_TRUE(inOrder) << "the child stopped reporting in run " << run;
            inOrder = inOrder && take(report);
        }
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself in run " << run;
        ASSERT_TRUE(inOrder) << "run " << run;
        // Writes reported between the last read and the kill are just as committed.
        while (read(fds[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report)) {
            ASSERT_TRUE(take(report)) << "run " << run;
        }
        close(fds[0]);

        // Checked in a copy: the next child opens the journal this one left, as the launch
        // after a killed one does.
        TempDir copy;
        for (const auto& file : std::filesystem::directory_iterator(dir.path())) {
            std::filesystem::copy(file.path(), copy.path() / file.path().filename());
        }
        Launch check(copy.path());
        ASSERT_TRUE(check.db.movedAsidePath().empty()) << "run " << run;
        ASSERT_EQ(check.db.queryText("PRAGMA integrity_check"), "ok") << "run " << run;
        int ahead = 0;
        for (std::size_t key = 0; key < keys::All.size(); ++key) {
            const auto name = keys::All[key].name;
            const bool has = isPlain(key) ? check.plain.HasKey(name) : check.encrypted.HasKey(name);
            const std::int32_t value = readKey(check, key);
            if (written[key]) {
                ASSERT_TRUE(has) << name << " run " << run;
                ASSERT_GE(value, reported[key]) << name << " run " << run;
            }
            // Only the one write in flight at the kill may be there without having been reported.
            if (has && (!written[key] || value > reported[key])) {
                ASSERT_EQ(static_cast<std::int32_t>(key), next.keyIndex) << name << " run " << run;
                ASSERT_EQ(value, next.value) << name << " run " << run;
                ++ahead;
                reported[key] = value;
                written[key] = true;
            }
        }
        ASSERT_LE(ahead, 1) << "run " << run;
        unreportedCommits += ahead;
        ASSERT_TRUE(check.log.lines().empty()) << check.log.lines().front();
    }
    RecordProperty("kills", static_cast<int>(runs));
    RecordProperty("reported_writes", static_cast<int>(reportsTotal));
    RecordProperty("unreported_commits", static_cast<int>(unreportedCommits));
    std::printf("kills %ld, reported writes %ld, committed-but-unreported writes found %ld\n", runs,
                reportsTotal, unreportedCommits);
}

} // namespace
} // namespace zelk::testing
