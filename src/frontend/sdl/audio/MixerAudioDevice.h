#pragma once
// Plays the scene's audio sources through SDL2_mixer, with the sounds made by Synth. A looping
// source keeps one channel: when its object is hidden the channel pauses (the sound setting
// hides the music object), when it is shown again it goes on. Volumes follow the sources every
// frame. Without an audio device the game runs silent and says so once. At most
// maxEffectVoices short effects sound at once (a new one ends the oldest), which with the
// sounds' own peaks keeps the mix below full scale however many coins are picked up at once.
//
// The music is by far the longest sound to make: a worker makes it while the window opens,
// and the first play of the music waits for it; closing the device stops it part-way. A page
// has no threads: there the music is made in the second frame, once the start screen is up,
// and a play asked for before starts then.

#include "engine/Audio.h"
#include "frontend/sdl/audio/Synth.h"
#include "frontend/sdl/system/SdlOnClose.h"

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

struct Mix_Chunk;

namespace engine {
class World;
class Log;
} // namespace engine

namespace zelk::window {

class MixerAudioDevice : public engine::AudioDevice {
public:
    // `onClose`: what closing the device does with SDL's audio subsystem (SdlOnClose.h).
    explicit MixerAudioDevice(SdlOnClose onClose = SdlOnClose::Quit) : onClose_(onClose) {}
    ~MixerAudioDevice() override;
    MixerAudioDevice(const MixerAudioDevice&) = delete;
    MixerAudioDevice& operator=(const MixerAudioDevice&) = delete;

    // Opens the device and makes the sounds; false (and silent) with a reason when there is
    // no audio device.
    bool open(std::string& error);

    void play(const engine::AudioSource& source) override;
    // Once a frame: volumes, hidden sources, sources whose objects are gone.
    void update(const engine::World& world);

private:
    static constexpr int channelCount = 16;
    void loadChunk(Sound sound);
    void waitForMusic();
    void makeDeferredMusic(const engine::World& world);

    struct Playing {
        const engine::AudioSource* source = nullptr;
        bool loop = false;
        bool paused = false;
        bool seen = false;
        std::uint64_t order = 0; // when it started, to find the oldest effect
    };
    void makeRoomForEffect();
    std::uint64_t plays_ = 0;

    std::array<std::vector<std::int16_t>, static_cast<std::size_t>(Sound::Count)> samples_;
    std::array<Mix_Chunk*, static_cast<std::size_t>(Sound::Count)> chunks_{};
    std::array<Playing, channelCount> channels_{};
    std::thread musicWorker_;    // writes only the music's samples, until joined
    std::atomic<bool> stopMusic_{false};
    SdlOnClose onClose_;
    bool musicDeferred_ = false; // the page: not made yet
    const engine::AudioSource* musicAsked_ = nullptr; // played before it was made
    int updates_ = 0;
    bool open_ = false;
    bool audioStarted_ = false;
};

} // namespace zelk::window
