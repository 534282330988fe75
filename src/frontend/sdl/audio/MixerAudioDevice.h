#pragma once
// Plays the scene's audio sources on SDL's audio device, mixed by ChannelMixer, with the
// sounds made by Synth. A looping
// source keeps one channel: when its object is hidden the channel pauses (the sound setting
// hides the music object), when it is shown again it goes on. Volumes follow the sources every
// frame. Without an audio device the game runs silent and says so once. At most
// maxEffectVoices short effects sound at once (a new one ends the oldest), which with the
// sounds' own peaks keeps the mix below full scale however many coins are picked up at once.
//
// The sounds are made by a worker while the window opens and the first frames run, the
// short effects first and then the music, by far the longest; nothing on the main thread
// waits for the music: a play of it asked for before it is made starts once it is (at a
// frame's update), and closing the device stops the worker part-way. An effect asked for
// before it is made waits for it (a few milliseconds at most). A page has no threads: there
// the effects are made at opening and the music in the second frame, once the start screen
// is up.

#include "engine/Audio.h"
#include "frontend/sdl/audio/ChannelMixer.h"
#include "frontend/sdl/audio/Synth.h"
#include "frontend/sdl/system/SdlOnClose.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace engine {
class World;
class Log;
} // namespace engine

namespace zelk::window {

class MixerAudioDevice : public engine::AudioDevice {
public:
    // The order the worker makes the sounds in: the effects, then the music.
    static constexpr std::array<Sound, static_cast<std::size_t>(Sound::Count)> madeOrder = {
        Sound::Coin,    Sound::PowerUp,  Sound::JumpUp,   Sound::JumpDown,
        Sound::Turn,    Sound::Refused,  Sound::GameOver, Sound::Click,
        Sound::LevelUp, Sound::Purchase, Sound::Reward,   Sound::Music};
    // `onClose`: what closing the device does with SDL's audio subsystem (SdlOnClose.h).
    explicit MixerAudioDevice(SdlOnClose onClose = SdlOnClose::Quit) : onClose_(onClose) {}
    ~MixerAudioDevice() override;
    MixerAudioDevice(const MixerAudioDevice&) = delete;
    MixerAudioDevice& operator=(const MixerAudioDevice&) = delete;

    // Opens the device and makes the sounds; false (and silent) with a reason when there is
    // no audio device.
    bool open(std::string& error);

    // Blocks until every sound is made: for what must hear the music from its first frame
    // (tests, benchmarks). A page makes the music at the second update instead.
    void waitForSounds();

    void play(const engine::AudioSource& source) override;
    // Once a frame: volumes, hidden sources, sources whose objects are gone.
    void update(const engine::World& world);

    // What a channel of the mix does now, and the master volume (0 to ChannelMixer::maxVolume;
    // 0 until the first update), for tests.
    struct ChannelState {
        bool playing = false; // paused or not
        bool paused = false;
        int volume = 0;
    };
    static constexpr int channelCount = ChannelMixer::channelCount;
    ChannelState channel(int ch) const;
    int masterVolume() const;

private:
    class Locked;
    static void mixInto(void* mixer, std::uint8_t* stream, int bytes); // SDL's audio thread
    static int volumeOf(const engine::AudioSource& source);
    // Hands the sounds made since the last call to the mixer (main thread only).
    void loadMadeSounds();
    void waitForEffect(Sound sound);
    void makeDeferredMusic();
    void playMusicAsked(const engine::World& world);

    struct Playing {
        const engine::AudioSource* source = nullptr;
        bool loop = false;
        bool paused = false;
        bool seen = false;
        std::uint64_t order = 0; // when it started, to find the oldest effect
    };
    void makeRoomForEffect();
    std::uint64_t plays_ = 0;
    bool audible_ = false; // the mix is silent until the first update

    std::array<std::vector<std::int16_t>, static_cast<std::size_t>(Sound::Count)> samples_;
    std::array<bool, static_cast<std::size_t>(Sound::Count)> loaded_{}; // handed to the mix
    // On the heap: at a close left to the process's end SDL's thread goes on reading it.
    std::unique_ptr<ChannelMixer> mixer_ = std::make_unique<ChannelMixer>();
    std::uint32_t device_ = 0; // SDL's id
    std::array<Playing, channelCount> channels_{};
    std::thread soundWorker_;        // writes samples_ in madeOrder, each before it counts it
    std::atomic<int> soundsMade_{0}; // of madeOrder, by the worker
    int soundsLoaded_ = 0;           // of madeOrder, handed to the mixer
    std::atomic<bool> stopWorker_{false};
    SdlOnClose onClose_;
    bool musicDeferred_ = false;                      // the page: not made yet
    const engine::AudioSource* musicAsked_ = nullptr; // played before it was made
    int updates_ = 0;
    bool open_ = false;
    bool audioStarted_ = false;
};

} // namespace zelk::window
