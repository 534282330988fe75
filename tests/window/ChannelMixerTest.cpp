// The device's mix, without a device: volumes, clipping, the end of a sound and of a loop,
// pausing, and which channel a new sound takes.

#include "frontend/sdl/audio/ChannelMixer.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using zelk::window::ChannelMixer;

// Each test starts short sample arrays on a ChannelMixer and compares the mixed buffer sample by
// sample. mixed() fills the buffer with 123 first, so a mixer that added to old contents or left
// the tail unwritten would be caught. Each call also moves the playing sounds on by count samples,
// so the order of the calls matters.
std::vector<std::int16_t> mixed(ChannelMixer& mixer, std::size_t count) {
    std::vector<std::int16_t> out(count, 123); // whatever the device's buffer held
    mixer.mix(out.data(), out.size());
    return out;
}

TEST(ChannelMixer, ScalesEachChannelAndTheMasterVolumeAndClipsTheSum) {
    const std::vector<std::int16_t> loud = {30000, -30000, 100, -3};
    ChannelMixer mixer;
    ASSERT_EQ(mixer.play(loud.data(), loud.size(), false), 0);
    ASSERT_EQ(mixer.play(loud.data(), loud.size(), false), 1);
    // The sums 60000 and -60000 are held at the 16-bit limits, while 200 and -6 pass unchanged.
    EXPECT_EQ(mixed(mixer, 4), (std::vector<std::int16_t>{32767, -32768, 200, -6}));

    ChannelMixer halved;
    halved.play(loud.data(), loud.size(), false);
    halved.setVolume(0, 64);
    // At 64 of 128, -3 becomes -1.5 and then -1; an arithmetic shift would give -2.
    EXPECT_EQ(mixed(halved, 4), (std::vector<std::int16_t>{15000, -15000, 50, -1}))
        << "scaled towards zero";

    ChannelMixer quiet;
    quiet.play(loud.data(), loud.size(), false);
    quiet.setVolume(0, 64);
    quiet.setMasterVolume(64);
    // Half of a half is a quarter: 30000 gives 7500, and -3 falls to 0.
    EXPECT_EQ(mixed(quiet, 4), (std::vector<std::int16_t>{7500, -7500, 25, 0}));
    // The first sound has used up its four samples, so without a new one the silence below would
    // prove nothing.
    quiet.play(loud.data(), loud.size(), false);
    quiet.setMasterVolume(0);
    EXPECT_EQ(mixed(quiet, 2), (std::vector<std::int16_t>{0, 0})) << "master at 0: silence";
}

TEST(ChannelMixer, ASoundEndsAndFreesItsChannelWhileALoopStartsOverInTheSameBuffer) {
    const std::vector<std::int16_t> once = {1, 2, 3};
    const std::vector<std::int16_t> loop = {10, 20};
    ChannelMixer mixer;
    mixer.play(once.data(), once.size(), false);
    mixer.play(loop.data(), loop.size(), true);
    // The sums are 1+10, 2+20 and 3+10; then the loop goes on alone with 20 and 10.
    EXPECT_EQ(mixed(mixer, 5), (std::vector<std::int16_t>{11, 22, 13, 20, 10}));
    EXPECT_FALSE(mixer.playing(0)) << "the sound has ended";
    EXPECT_TRUE(mixer.playing(1));
    // The loop's position carries over between buffers: the last one ended on 10, so this starts
    // with 20.
    EXPECT_EQ(mixed(mixer, 3), (std::vector<std::int16_t>{20, 10, 20}));
    EXPECT_EQ(mixer.play(once.data(), once.size(), false), 0) << "the free channel is taken";
}

TEST(ChannelMixer, APausedChannelIsSilentKeepsItsPlaceAndIsNotTakenByANewSound) {
    const std::vector<std::int16_t> samples = {1, 2, 3, 4};
    ChannelMixer mixer;
    mixer.play(samples.data(), samples.size(), false);
    EXPECT_EQ(mixed(mixer, 1), (std::vector<std::int16_t>{1}));
    mixer.pause(0);
    EXPECT_TRUE(mixer.paused(0));
    EXPECT_EQ(mixed(mixer, 2), (std::vector<std::int16_t>{0, 0}));
    EXPECT_EQ(mixer.play(samples.data(), samples.size(), false), 1);
    mixer.halt(1);
    mixer.resume(0);
    // Channel 0 goes on after the 1 it had played, then ends and is free for the loop below.
    EXPECT_EQ(mixed(mixer, 4), (std::vector<std::int16_t>{2, 3, 4, 0}));

    for (int ch = 0; ch < ChannelMixer::channelCount; ++ch) {
        EXPECT_EQ(mixer.play(samples.data(), samples.size(), true), ch);
    }
    // Looping sounds never free their channels, so a further sound is refused and none is cut off.
    EXPECT_EQ(mixer.play(samples.data(), samples.size(), true), -1) << "every channel busy";
    mixer.haltAll();
    EXPECT_EQ(mixed(mixer, 2), (std::vector<std::int16_t>{0, 0}));
}

} // namespace
