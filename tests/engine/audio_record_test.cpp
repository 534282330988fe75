#include "engine/World.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(RecordingAudio, TheRecordIsBoundedAndNeverMovesWhilePlaying) {
    World world;
    GameObject& object = world.createObject("source");
    AudioSource& source = object.addAudio("coin");
    auto& device = static_cast<RecordingAudioDevice&>(world.audio());
    source.play();
    const RecordingAudioDevice::Played* first = device.played().data();
    for (std::size_t n = 0; n < RecordingAudioDevice::capacity + 10; ++n) {
        source.play();
    }
    EXPECT_EQ(device.played().size(), RecordingAudioDevice::capacity);
    EXPECT_EQ(device.played().data(), first); // no reallocation on the way
    EXPECT_EQ(device.played().front().clip, "coin");
}

} // namespace
} // namespace engine
