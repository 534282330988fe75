// The mixer device on SDL's silent "dummy" audio driver: which channels play, pause and stop
// as the scene's sources are played, hidden, shown, turned down and removed.

#include "engine/World.h"
#include "frontend/sdl/audio/MixerAudioDevice.h"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The fixture opens the mixer device on the dummy driver, waits until its sounds are made and
// builds a world that reports to that device. Tests then play sources and change their objects,
// and call update() so that the channels follow the state of the world. What would be heard is
// read back from the channel states, not from samples. The AudioDeviceStart tests build device and
// world themselves, because they need control over what happens before the sounds are ready or
// before the first update.
class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when its audio starts, so it has to be set before open().
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        if (!device->open(error)) {
            // A skip here keeps the test body from running, so no test meets the null world;
            // TearDown still runs and copes with it.
            GTEST_SKIP() << "the dummy audio driver would not open: " << error;
        }
        device->waitForSounds();
        world =
            std::make_unique<engine::World>(engine::WorldOptions{.seed = 1, .audio = device.get()});
    }
    void TearDown() override {
        // The world was given a plain pointer to the device, so it has to go first.
        world.reset();
        device.reset();
        unsetenv("SDL_AUDIODRIVER");
    }
    int playing() const {
        int count = 0;
        for (int ch = 0; ch < zelk::window::MixerAudioDevice::channelCount; ++ch) {
            const auto state = device->channel(ch);
            // A paused channel still counts as playing in its state, so both flags are needed to
            // tell heard from held. No channel is counted by both playing() and paused().
            count += state.playing && !state.paused ? 1 : 0;
        }
        return count;
    }
    int paused() const {
        int count = 0;
        for (int ch = 0; ch < zelk::window::MixerAudioDevice::channelCount; ++ch) {
            const auto state = device->channel(ch);
            count += state.playing && state.paused ? 1 : 0;
        }
        return count;
    }

    std::unique_ptr<zelk::window::MixerAudioDevice> device =
        std::make_unique<zelk::window::MixerAudioDevice>();
    std::unique_ptr<engine::World> world;
};

} // namespace

TEST_F(AudioDeviceTest, HidingTheMusicObjectPausesItAndShowingItGoesOnWithoutASecondCopy) {
    engine::GameObject& music = world->createObject("Music");
    engine::AudioSource& source = music.addAudio("music");
    source.loop = true;
    source.setVolume(0.5f);
    source.play();
    device->update(*world);
    EXPECT_EQ(playing(), 1);
    int channel = -1;
    for (int ch = 0; ch < zelk::window::MixerAudioDevice::channelCount; ++ch) {
        // Keeps the last channel that plays; the check above has shown there is exactly one.
        channel = device->channel(ch).playing ? ch : channel;
    }
    // Full volume is 128, so 0.5 gives 64 and, further down, 0.25 gives 32.
    EXPECT_EQ(device->channel(channel).volume, 64);
    source.setVolume(0.25f);
    device->update(*world);
    EXPECT_EQ(device->channel(channel).volume, 32) << "volume follows the source";

    music.setActive(false); // the sound setting turned off
    device->update(*world);
    EXPECT_EQ(playing(), 0);
    // The channel is held, not freed, which lets the music go on from its place later.
    EXPECT_EQ(paused(), 1);
    music.setActive(true);
    source.play(); // what enabling a play-on-enable source does
    device->update(*world);
    // One playing and none paused means that the held channel was resumed; a second copy would
    // have left the first one paused or made the count two.
    EXPECT_EQ(playing(), 1);
    EXPECT_EQ(paused(), 0);
}

TEST(AudioDeviceStart, MusicAskedForBeforeItIsMadeStartsOnceMadeUnlessItsObjectWasHidden) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Each case gets a fresh device, so its sounds are being made anew when play() is called.
    for (const bool hidden : {false, true}) {
        zelk::window::MixerAudioDevice device;
        std::string error;
        if (!device.open(error)) {
            GTEST_SKIP() << "the dummy audio driver would not open: " << error;
        }
        engine::World world(engine::WorldOptions{.seed = 1, .audio = &device});
        engine::GameObject& music = world.createObject("Music");
        engine::AudioSource& source = music.addAudio("music");
        source.loop = true;
        source.play(); // at once: the worker is still making the sounds
        music.setActive(!hidden);
        // From here the sound exists, and the update has to settle the earlier request by the
        // object's present state.
        device.waitForSounds();
        device.update(world);
        int playing = 0;
        for (int ch = 0; ch < zelk::window::MixerAudioDevice::channelCount; ++ch) {
            playing += device.channel(ch).playing && !device.channel(ch).paused ? 1 : 0;
        }
        // Only unpaused channels were counted, so the hidden case accepts music that is held as
        // well as music that never started.
        EXPECT_EQ(playing, hidden ? 0 : 1) << (hidden ? "hidden" : "shown");
    }
    unsetenv("SDL_AUDIODRIVER");
}

// With the sound off, start-up hides the music in the first frame, after the scene asked for
// it: nothing may be heard before the first update has paused it.
TEST(AudioDeviceStart, TheMixIsSilentUntilTheFirstUpdateHasPausedWhatTheFirstFrameHid) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    zelk::window::MixerAudioDevice device;
    std::string error;
    if (!device.open(error)) {
        GTEST_SKIP() << "the dummy audio driver would not open: " << error;
    }
    device.waitForSounds();
    engine::World world(engine::WorldOptions{.seed = 1, .audio = &device});
    engine::GameObject& music = world.createObject("Music");
    engine::AudioSource& source = music.addAudio("music");
    source.loop = true;
    source.play();
    // The sounds are ready and play() has been called, so only the master volume keeps the mix
    // silent here.
    EXPECT_EQ(device.masterVolume(), 0) << "playing before the first update";
    music.setActive(false); // the sound setting, read by start-up
    device.update(world);
    // The update must both raise the master volume and leave no hidden source running; the loop
    // below checks the second half.
    EXPECT_EQ(device.masterVolume(), zelk::window::ChannelMixer::maxVolume);
    for (int ch = 0; ch < zelk::window::MixerAudioDevice::channelCount; ++ch) {
        EXPECT_FALSE(device.channel(ch).playing && !device.channel(ch).paused) << "channel " << ch;
    }
    unsetenv("SDL_AUDIODRIVER");
}

TEST_F(AudioDeviceTest, EffectsOverlapAreSilentOnHiddenObjectsAndStopWhenTheirObjectIsGone) {
    engine::GameObject& coin = world->createObject("CoinSound");
    engine::AudioSource& source = coin.addAudio("coin");
    // Both calls come before a single update, so neither request may replace the other.
    source.play();
    source.play();
    device->update(*world);
    EXPECT_EQ(playing(), 2) << "two pickups in a row both sound";

    coin.setActive(false);
    source.play(); // a source on an inactive object is not heard at all
    device->update(*world);
    EXPECT_EQ(playing(), 0);

    engine::GameObject& power = world->createObject("PowerUpSound");
    engine::AudioSource& powerSource = power.addAudio("powerup");
    // A loop does not end by itself, so the silence checked below can only come from the removal.
    powerSource.loop = true;
    powerSource.play();
    device->update(*world);
    EXPECT_EQ(playing(), 1);
    world->destroy(power);
    world->runFrame(0);
    device->update(*world);
    // Paused channels are added because a sound merely held for a removed object would still
    // occupy its channel.
    EXPECT_EQ(playing() + paused(), 0) << "a removed object's sound stops";
}

TEST_F(AudioDeviceTest, ClipsWithoutASoundPlayNothing) {
    engine::GameObject& o = world->createObject("Odd");
    // An unknown clip name must pass through play() and update() without taking a channel.
    o.addAudio("no-such-clip").play();
    device->update(*world);
    EXPECT_EQ(playing(), 0);
}

TEST_F(AudioDeviceTest, AtMostThreeEffectsSoundAtOnceOverTheMusicSoTheMixCannotClip) {
    engine::GameObject& music = world->createObject("Music");
    engine::AudioSource& tune = music.addAudio("music");
    tune.loop = true;
    tune.play();
    engine::GameObject& coin = world->createObject("CoinSound", &music);
    engine::AudioSource& pickup = coin.addAudio("coin");
    engine::GameObject& level = world->createObject("LevelUpSound", &music);
    engine::AudioSource& levelUp = level.addAudio("levelUp");
    for (int i = 0; i < 5; ++i) {
        // Five pickups and one level-up make six requests; three may sound, so with the music four
        // channels play.
        pickup.play(); // stacked pickups: the newest ones are heard, the oldest ends
    }
    levelUp.play();
    device->update(*world);
    // The music is outside the limit on effects and must not be the sound that gives way.
    EXPECT_EQ(playing(), 1 + zelk::window::maxEffectVoices) << "the music and three effects";
    // The loudest sum the sounds can make stays below full scale.
    EXPECT_LT(zelk::window::musicPeak + zelk::window::maxEffectVoices * zelk::window::effectPeak,
              1.0f);
}
