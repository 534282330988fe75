// The replay file reads back what was written, and refuses what no recording can be.

#include "replay/ReplayFormat.h"

#include "replay/SimulationVersion.h"

#include <functional>
#include <gtest/gtest.h>

namespace zelk::replay {
namespace {

Replay sample() {
    Replay r;
    r.simulationVersion = simulationVersion;
    // The seed uses the upper 32 bits too, so a format that cut it to 32 would fail the
    // comparison.
    r.seed = 0xFEEDFACE12345678ull;
    r.saved[1] = {true, 120}; // a best score
    r.saved[12] = {true, -1}; // a negative value
    r.actions = {"CloseTut", "BeginGame"};
    // Nine frames, numbered 0 to 8, with the extremes 0 and 10'000'000 among them; one microsecond
    // more is refused below. They add up to 10'150'019 microseconds, so a claimed run of 10'300 ms
    // is about 150 ms too long.
    r.frameMicros = {16667, 16667, 16667, 16650, 16702, 33333, 33333, 0, 10'000'000};
    // Events stand in frame order, and two may share a frame, as the press and release at 3 do. A
    // click's third value picks from the actions, so 0 is CloseTut and 1 is BeginGame. The count
    // of 2 in the last event matches the two touches below.
    r.events = {{1, ReplayEvent::Click, 0},     {2, ReplayEvent::Click, 1},
                {3, ReplayEvent::Press},        {3, ReplayEvent::Release},
                {5, ReplayEvent::AppPause},     {6, ReplayEvent::AppResume},
                {7, ReplayEvent::Touches, 0, 2}};
    r.touches = {{0, 10, 20, 1, -1}, {1, 300.5f, 400, 0, 2}};
    r.claimed = {true, 412, 6, 31, 40};
    return r;
}

void expectSame(const Replay& a, const Replay& b) {
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.frameMicros, b.frameMicros);
    EXPECT_EQ(a.actions, b.actions);
    // The size is asserted first because the loop indexes both lists; a mismatch leaves this
    // function but not the test that called it.
    ASSERT_EQ(a.events.size(), b.events.size());
    for (std::size_t i = 0; i < a.events.size(); ++i) {
        EXPECT_EQ(a.events[i].frame, b.events[i].frame) << i;
        EXPECT_EQ(a.events[i].kind, b.events[i].kind) << i;
        EXPECT_EQ(a.events[i].count, b.events[i].count) << i;
    }
    ASSERT_EQ(a.touches.size(), b.touches.size());
    // Reads the second touch directly, so the replays passed in need at least two. Its x of 300.5
    // is exact in a float, which allows plain equality.
    EXPECT_EQ(a.touches[1].x, b.touches[1].x);
    for (std::size_t k = 0; k < a.saved.size(); ++k) {
        EXPECT_EQ(a.saved[k].present, b.saved[k].present) << k;
        EXPECT_EQ(a.saved[k].value, b.saved[k].value) << k;
    }
    EXPECT_EQ(a.claimed.score, b.claimed.score);
    EXPECT_EQ(a.claimed.finished, b.claimed.finished);
}

TEST(ReplayFormat, ReadsBackWhatItWrote) {
    const Replay r = sample();
    expectSame(decodeReplay(encodeReplay(r)), r);

    // Cut at a frame: the frames and events from it on are left out.
    const Replay cut = decodeReplay(encodeReplay(r, 4));
    EXPECT_EQ(cut.frameMicros.size(), 4u);
    // Frames 0 to 3 remain, and with them the events at 1, 2, 3 and 3; the pause at frame 5 is the
    // first to go.
    EXPECT_EQ(cut.events.size(), 4u);
}

TEST(ReplayFormat, SteadyFramesCostAlmostNothing) {
    Replay r = sample();
    r.events.clear();
    r.touches.clear();
    // That is 18'000 equal lengths. Even one byte for each would be far over the 120 allowed, so
    // repeats have to be stored together.
    r.frameMicros.assign(5 * 60 * 60, 16667); // five minutes at 60 Hz
    r.claimed.gameMillis = 0;
    EXPECT_LT(encodeReplay(r).size(), 120u);
}

TEST(ReplayFormat, EveryCutAndEveryFlippedBitIsRefused) {
    const std::vector<std::uint8_t> bytes = encodeReplay(sample());
    // Starts at 0, so empty input must be refused as well, and stops one byte short of the whole
    // file, which is valid.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_THROW(decodeReplay(std::span(bytes).first(n)), ReplayError) << "cut at " << n;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            // A new copy each time means exactly one bit differs from the valid file. A CRC-32
            // detects any single flipped bit, whichever field it falls in.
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
    // In the swapped case the frames run 5, 2, 3, 3, 1, 6, 7, so the second event would need a
    // step of -3. The late event sits at 9, just past the last frame, 8.
    const Case cases[] = {
        {"another simulation version", [](Replay& r) { r.simulationVersion += 1; },
         "simulation version"},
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
    };
    for (const Case& c : cases) {
        Replay r = sample();
        // The replay is spoiled before it is encoded, so the refusal has to come from the content
        // and not from damaged bytes.
        c.spoil(r);
        try {
            decodeReplay(encodeReplay(r));
            // Reached only if neither call throws; the failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << c.name << " was read";
        } catch (const ReplayError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
}

// These nine digits are the customary check input for CRC variants; another polynomial or bit
// order would give a different value.
TEST(ReplayFormat, TheChecksumIsCrc32) {
    const std::string text = "123456789";
    EXPECT_EQ(crc32(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())),
              0xCBF43926u);
}

} // namespace
} // namespace zelk::replay
