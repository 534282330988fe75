// The replay file reads back what was written, and refuses what no recording can be.

#include "replay/ReplayFormat.h"

#include "replay/Versions.h"

#include <functional>
#include <gtest/gtest.h>

namespace zelk::testing {
using namespace zelk::replay;
namespace {

// Tests spoil or resize copies of this one, so its parts must agree: clicks index into actions,
// the Touches event's count of 2 matches the two entries in touches, and event frames 1 to 7 lie
// within the nine frame lengths. The lengths include both ends of the allowed range, 0 and
// 10'000'000 microseconds, and add up to 10'150'019, the total a claimed game time is checked
// against.
Replay sample() {
    Replay r;
    r.simulationVersion = simulationVersion;
    r.seed = 0xFEEDFACE12345678ull;
    r.saved[1] = {true, 120}; // a best score
    r.saved[12] = {true, -1}; // a negative value
    r.actions = {"CloseTut", "BeginGame"};
    r.frameMicros = {16667, 16667, 16667, 16650, 16702, 33333, 33333, 0, 10'000'000};
    r.events = {{1, ReplayEvent::Click, 0},       {2, ReplayEvent::Click, 1},
                {3, ReplayEvent::Press, 0, 0, 2}, {3, ReplayEvent::Release},
                {5, ReplayEvent::AppPause},       {6, ReplayEvent::AppResume},
                {7, ReplayEvent::Touches, 0, 2}};
    r.touches = {{0, 10, 20, 1, -1}, {1, 300.5f, 400, 0, 2}};
    r.claimed = {true, 412, 6, 31, 40};
    return r;
}

// The size checks are fatal because the loops index both sides; a failed one returns from this
// helper only, and the calling test goes on. Both replays need at least two touches. The
// builtInPlayer mark is not compared, so a test that cares about it checks it separately.
void expectSame(const Replay& a, const Replay& b) {
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.frameMicros, b.frameMicros);
    EXPECT_EQ(a.actions, b.actions);
    ASSERT_EQ(a.events.size(), b.events.size());
    for (std::size_t i = 0; i < a.events.size(); ++i) {
        EXPECT_EQ(a.events[i].frame, b.events[i].frame) << i;
        EXPECT_EQ(a.events[i].kind, b.events[i].kind) << i;
        EXPECT_EQ(a.events[i].count, b.events[i].count) << i;
        EXPECT_EQ(a.events[i].step, b.events[i].step) << i;
    }
    ASSERT_EQ(a.touches.size(), b.touches.size());
    EXPECT_EQ(a.touches[1].x, b.touches[1].x);
    for (std::size_t k = 0; k < a.saved.size(); ++k) {
        EXPECT_EQ(a.saved[k].present, b.saved[k].present) << k;
        EXPECT_EQ(a.saved[k].value, b.saved[k].value) << k;
    }
    EXPECT_EQ(a.claimed.score, b.claimed.score);
    EXPECT_EQ(a.claimed.finished, b.claimed.finished);
}

// The full decoder and the summary reader are run on the same encoding, so a change to where the
// seed or the claimed result is stored has to reach both.
TEST(ReplayFormat, ReadsBackWhatItWrote) {
    const Replay r = sample();
    expectSame(decodeReplay(encodeReplay(r)), r);
    const ReplaySummary summary = readReplaySummary(encodeReplay(r));
    EXPECT_EQ(summary.formatVersion, formatVersion);
    EXPECT_EQ(summary.seed, r.seed);
    EXPECT_EQ(summary.claimed.score, 412);
}

// Lets a test edit encoded bytes and still get past the checksum, so that the refusal it sees
// comes from the edit. The last four bytes hold the CRC-32 of everything before them, lowest byte
// first: 0xCBF43926 is stored as 26 39 F4 CB. The input must already have those four bytes, since
// they are overwritten and not appended.
std::vector<std::uint8_t> withChecksum(std::vector<std::uint8_t> bytes) {
    const std::uint32_t crc = crc32(std::span(bytes).first(bytes.size() - 4));
    for (int i = 0; i < 4; ++i) {
        bytes[bytes.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    }
    return bytes;
}

// The built-in player's mark reads back; a replay of the format before it reads unmarked, and a
// mark of no known meaning is refused.
TEST(ReplayFormat, TheBuiltInPlayersMarkReadsBackAndOlderReplaysAreUnmarked) {
    Replay marked = sample();
    marked.builtInPlayer = true;
    const std::vector<std::uint8_t> withMark = encodeReplay(marked);
    const std::vector<std::uint8_t> without = encodeReplay(sample());
    EXPECT_TRUE(decodeReplay(withMark).builtInPlayer);
    EXPECT_FALSE(decodeReplay(without).builtInPlayer);

    // The mark is the one byte the two differ in (the checksum aside).
    ASSERT_EQ(withMark.size(), without.size());
    // Finding the mark by comparison keeps its offset out of the test. The checksum also differs
    // but comes last, so the first difference is the mark; the loop has no bound of its own and
    // relies on there being one.
    std::size_t at = 0;
    while (withMark[at] == without[at]) {
        ++at;
    }
    // A format 4 file is made from a current one by removing the mark's byte and writing 4 into
    // byte 4, where the format number is.
    std::vector<std::uint8_t> format4 = withMark;
    format4.erase(format4.begin() + static_cast<std::ptrdiff_t>(at));
    format4[4] = 4;
    const Replay older = decodeReplay(withChecksum(format4));
    EXPECT_FALSE(older.builtInPlayer);
    expectSame(older, sample());

    // With the checksum redone, only the mark's value 2 is left to object to. The inner catch
    // checks the message and throws again so that EXPECT_THROW still sees the exception's type.
    std::vector<std::uint8_t> unknown = withMark;
    unknown[at] = 2;
    EXPECT_THROW(
        {
            try {
                decodeReplay(withChecksum(unknown));
            } catch (const ReplayError& e) {
                EXPECT_NE(std::string(e.what()).find("marks are unknown"), std::string::npos);
                throw;
            }
        },
        ReplayError);
}

// Frame lengths of every shape come back exactly, whatever mix of repeats and changes the
// token writer chose for them.
TEST(ReplayFormat, FrameLengthsOfEveryShapeReadBack) {
    // A fixed start value gives the same lengths on every run. The multiplication wraps modulo
    // 2^64, and the shift keeps the top 31 bits, which vary better than the low ones.
    std::uint64_t state = 12345;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state >> 33);
    };
    // In order: a constant; a pattern of period three; jitter from 16000 to 17499; a random choice
    // of 16500, 17000 or 17500; a steady rate broken every seventh frame by anything from 0 to
    // 10'000'000; and 0, 8, 7, 6 down to 1 repeated, where no two neighbours are equal.
    const std::vector<std::function<std::uint32_t(std::size_t)>> shapes = {
        [](std::size_t) { return 16667u; },
        [](std::size_t i) { return i % 3 == 2 ? 16666u : 16667u; },
        [&](std::size_t) { return 16000 + next() % 1500; },
        [&](std::size_t) { return 16500 + 500 * (next() % 3); },
        [&](std::size_t i) { return i % 7 == 0 ? next() % 10'000'001 : 33333u; },
        [](std::size_t i) { return static_cast<std::uint32_t>((i * 7919) % 9); },
    };
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        Replay r = sample();
        r.frameMicros.resize(4000);
        for (std::size_t i = 0; i < r.frameMicros.size(); ++i) {
            r.frameMicros[i] = shapes[s](i);
        }
        // The decoder refuses a claimed game time longer than the frames, and the last shape's
        // 4000 frames total only about 16 ms. Zero fits every shape.
        r.claimed.gameMillis = 0;
        EXPECT_EQ(decodeReplay(encodeReplay(r)).frameMicros, r.frameMicros) << "shape " << s;
    }
}

// A window's frame lengths in half-millisecond steps around 1/60 s cost a few bits a frame.
TEST(ReplayFormat, UnevenWindowFramesCostAFewBitsEach) {
    Replay r = sample();
    r.events.clear();
    r.touches.clear();
    r.frameMicros.resize(5 * 60 * 60);
    std::uint64_t state = 99;
    for (std::uint32_t& micros : r.frameMicros) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        micros = 16000 + 500 * static_cast<std::uint32_t>((state >> 33) % 3);
    }
    r.claimed.gameMillis = 0;
    // These are 18,000 frames, so 12 KB allows about 5.5 bits for each, while a single whole byte
    // per frame would already take 18,000 bytes. Events and touches were cleared to leave the
    // frame lengths as nearly all of the size.
    EXPECT_LT(encodeReplay(r).size(), 12u * 1024);
}

// Another version is told as such, naming both versions, and its summary still reads.
TEST(ReplayFormat, AnotherVersionIsRefusedNamingBoth) {
    Replay r = sample();
    // The encoder writes the version held in the replay, not the game's own constant, which is
    // what lets a test produce a file from a newer simulation.
    r.simulationVersion = simulationVersion + 1;
    try {
        decodeReplay(encodeReplay(r));
        ADD_FAILURE() << "read";
    } catch (const ReplayVersionError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "the replay was recorded by simulation " + std::to_string(simulationVersion + 1) +
                      " (newer than this game); this game plays simulation " +
                      describeVersion(simulationVersions, simulationVersion));
    }

    // An older format: the prelude has stayed the same, so its summary reads.
    std::vector<std::uint8_t> older = encodeReplay(sample());
    // Only the format number changes and the checksum is redone to match, so the decoder has to
    // refuse on the number alone. The summary reader takes the same bytes without complaint.
    older[4] = 1;
    const std::uint32_t crc = crc32(std::span(older).first(older.size() - 4));
    for (int i = 0; i < 4; ++i) {
        older[older.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    }
    EXPECT_EQ(readReplaySummary(older).claimed.score, 412);
    try {
        decodeReplay(older);
        ADD_FAILURE() << "read";
    } catch (const ReplayVersionError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "the replay is in format 1 (start-clocks); this game reads formats " +
                      describeVersion(formatVersions, oldestPlayedFormat) + " to " +
                      describeVersion(formatVersions, formatVersion));
    }
}

// The 120 bytes cover the whole file, with its saved values and action names, so 18,000 equal
// lengths must be stored as a repeat and not one by one.
TEST(ReplayFormat, SteadyFramesCostAlmostNothing) {
    Replay r = sample();
    r.events.clear();
    r.touches.clear();
    r.frameMicros.assign(5 * 60 * 60, 16667); // five minutes at 60 Hz
    r.claimed.gameMillis = 0;
    EXPECT_LT(encodeReplay(r).size(), 120u);
    // 1/60 s in whole microseconds, the remainder carried: 16667, 16667, 16666 over and over.
    for (std::size_t i = 2; i < r.frameMicros.size(); i += 3) {
        r.frameMicros[i] = 16666;
    }
    // Three such frames make exactly 50'000 microseconds. Neighbouring lengths now differ in two
    // places out of three, so repeating a single length is not enough: the writer has to repeat
    // the pattern.
    EXPECT_LT(encodeReplay(r).size(), 120u);
}

TEST(ReplayFormat, EveryCutAndEveryFlippedBitIsRefused) {
    const std::vector<std::uint8_t> bytes = encodeReplay(sample());
    // The cuts run from no bytes at all up to all but the last one.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_THROW(decodeReplay(std::span(bytes).first(n)), ReplayError) << "cut at " << n;
    }
    // CRC-32 detects any single flipped bit, including one in the stored checksum itself. A flip
    // in the format number may be refused for another reason, but that too must arrive as a
    // ReplayError.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            std::vector<std::uint8_t> flipped = bytes;
            flipped[i] ^= static_cast<std::uint8_t>(1u << bit);
            EXPECT_THROW(decodeReplay(flipped), ReplayError) << "byte " << i << " bit " << bit;
        }
    }
}

TEST(ReplayFormat, ImpossibleContentIsRefusedWithItsReason) {
    struct Case {
        const char* name;
        std::function<void(Replay&)> spoil;
        const char* reason;
    };
    // The numbers sit against the sample: 4400 frames of 10 s make 44,000 s; frame 9 does not
    // exist among frames 0 to 8; 10'300 ms is more than the 10'150 ms its frames last; and action
    // 7 is not among the two listed.
    const Case cases[] = {
        {"a start clock no launch reaches", [](Replay& r) { r.clocks.time = 1e15; },
         "start clocks are impossible"},
        {"a fixed-step clock far behind", [](Replay& r) { r.clocks.time = 50; },
         "start clocks are impossible"},
        {"a time scale faster than real time", [](Replay& r) { r.clocks.timeScale = 2; },
         "start clocks are impossible"},
        {"frames for longer than any recording",
         [](Replay& r) { r.frameMicros.assign(4400, 10'000'000); }, "longer than any recording"},
        {"a frame longer than the engine takes", [](Replay& r) { r.frameMicros[2] = 10'000'001; },
         "outside the engine's bounds"},
        // Events are written as steps forward from the one before, so one out of order reads
        // as a step far past the end.
        {"events out of order", [](Replay& r) { std::swap(r.events[0], r.events[4]); },
         "after the replay's last frame"},
        {"an event after the last frame", [](Replay& r) { r.events.back().frame = 9; },
         "after the replay's last frame"},
        {"a run longer than its frames", [](Replay& r) { r.claimed.gameMillis = 10'300; },
         "longer than its frames"},
        {"a click on an unlisted action", [](Replay& r) { r.events[0].index = 7; },
         "does not list"},
        {"a press placed past any frame's steps",
         [](Replay& r) { r.events[2].step = maxStepsPerFrame + 1; }, "before fixed step 65536"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case spoils a fresh sample in one respect, so the reason found belongs to that
        // change and not to one left over from an earlier case.
        Replay r = sample();
        c.spoil(r);
        try {
            decodeReplay(encodeReplay(r));
            ADD_FAILURE() << c.name << " was read";
        } catch (const ReplayError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
}

// 0xCBF43926 is the standard check value of CRC-32 for these nine digits. Another polynomial, bit
// order or final inversion would give a different number, and files already saved would then read
// as damaged.
TEST(ReplayFormat, TheChecksumIsCrc32) {
    const std::string text = "123456789";
    EXPECT_EQ(crc32(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())),
              0xCBF43926u);
}

} // namespace
} // namespace zelk::testing
