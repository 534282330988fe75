/*
 * Checks what an audio device is left with when a source plays many times and when an object gets
 * a second source.
 */
#include "engine/World.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(RecordingAudio, TheRecordIsBoundedAndNeverMovesWhilePlaying) {
    World world;
    GameObject& object = world.createObject("source");
    AudioSource& source = object.addAudio("coin");
    // The cast relies on a World made without options having a RecordingAudioDevice.
    auto& device = static_cast<RecordingAudioDevice&>(world.audio());
    source.play();
    const RecordingAudioDevice::Played* first = device.played().data();
    // With the play above this makes capacity + 11 plays, yet the record must stop at capacity.
    for (std::size_t n = 0; n < RecordingAudioDevice::capacity + 10; ++n) {
        source.play();
    }
    EXPECT_EQ(device.played().size(), RecordingAudioDevice::capacity);
    EXPECT_EQ(device.played().data(), first); // no reallocation on the way
    EXPECT_EQ(device.played().front().clip, "coin");
}

// Keeps the address of the last source it played, as a mixer does for a looping sound.
class KeepingDevice : public AudioDevice {
public:
    void play(const AudioSource& source) override { last = &source; }
    const AudioSource* last = nullptr;
};

TEST(AudioSources, ASecondSourceOnAnObjectIsMadeAfreshWhereTheDeviceCanStillReachIt) {
    // Declared before the world, so it is destroyed after it.
    KeepingDevice device;
    World world(WorldOptions{.audio = &device});
    GameObject& object = world.createObject("music");
    AudioSource& music = object.addAudio("music");
    music.loop = true;
    music.setVolume(0.25f);
    music.play();
    ASSERT_EQ(device.last, &music);

    // Nothing has played since music, so device.last still holds the old address; it must now show
    // the new source's clip, loop and volume.
    AudioSource& coin = object.addAudio("coin");
    EXPECT_EQ(object.audio(), &coin);
    EXPECT_EQ(device.last->clip, "coin");
    EXPECT_FALSE(device.last->loop);
    EXPECT_EQ(device.last->volume(), 1.0f);
    coin.play();
    EXPECT_EQ(device.last, &coin);
}

} // namespace
} // namespace engine
