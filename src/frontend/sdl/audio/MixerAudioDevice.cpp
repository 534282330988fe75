#include "frontend/sdl/audio/MixerAudioDevice.h"

#include "engine/World.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <system_error>
#ifdef __linux__
#include <sys/resource.h>
#endif
#include <utility>

namespace zelk::window {

namespace {

// Every sound once, the music last (the page makes all but the last at opening).
constexpr bool eachSoundOnceMusicLast(const auto& order) {
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (std::size_t j = i + 1; j < order.size(); ++j) {
            if (order[i] == order[j]) {
                return false;
            }
        }
    }
    return order.back() == Sound::Music;
}

// The worker gives way to the main thread on a busy machine: the first frames come first, the
// music is not needed until it is made.
void makeRoomForMainThread() {
#ifdef __linux__
    setpriority(PRIO_PROCESS, 0, 10); // 0: the calling thread (Linux); failing, it runs as is
#endif
}

} // namespace

// SDL's audio lock, which its thread holds while it asks for the next buffer (mixInto).
class MixerAudioDevice::Locked {
public:
    explicit Locked(const MixerAudioDevice& device) : device_(device.device_) {
        SDL_LockAudioDevice(device_);
    }
    ~Locked() { SDL_UnlockAudioDevice(device_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    SDL_AudioDeviceID device_;
};

void MixerAudioDevice::mixInto(void* mixer, std::uint8_t* stream, int bytes) {
    static_cast<ChannelMixer*>(mixer)->mix(reinterpret_cast<std::int16_t*>(stream),
                                           static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
}

static_assert(eachSoundOnceMusicLast(MixerAudioDevice::madeOrder));

MixerAudioDevice::~MixerAudioDevice() {
    if (soundWorker_.joinable()) {
        stopWorker_ = true; // a quit right after the start does not wait for the whole tune
        soundWorker_.join();
    }
    if (open_) {
        const Locked locked(*this);
        mixer_->haltAll(); // from here on the device reads none of our samples
    }
    if (onClose_ == SdlOnClose::LeaveToProcessEnd) {
        // The device plays silence until the process ends: closing it waits for its thread to
        // finish a buffer (tens of milliseconds on a busy machine). The silent mix it reads
        // goes with the process.
        if (open_) {
            static_cast<void>(mixer_.release());
        }
        return;
    }
    if (open_) {
        SDL_CloseAudioDevice(device_);
    }
    if (audioStarted_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool MixerAudioDevice::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio device, playing silent: ") + SDL_GetError();
        return false;
    }
    audioStarted_ = true;
    // Silent until the first update: the first frame's start-up may hide the music (the sound
    // setting) after the scene has asked for it, and nothing may sound before that is known.
    mixer_->setMasterVolume(0);
    // The sounds are raw samples in the format they are made in, which the device plays as
    // they are: no change to the rate or the channels is allowed, so on a device that runs
    // otherwise (48 kHz, mono) SDL converts, instead of the sounds playing at the wrong pitch
    // or garbled.
    SDL_AudioSpec wanted{};
    wanted.freq = synthRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = &MixerAudioDevice::mixInto;
    wanted.userdata = mixer_.get();
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        error = std::string("no audio device, playing silent: ") + SDL_GetError();
        return false;
    }
    open_ = true;
    SDL_PauseAudioDevice(device_, 0);
#ifdef __EMSCRIPTEN__
    musicDeferred_ = true; // no threads: the music is made between frames (makeDeferredMusic)
    for (std::size_t made = 0; made + 1 < madeOrder.size(); ++made) {
        samples_[static_cast<std::size_t>(madeOrder[made])] = synthesise(madeOrder[made]);
    }
    soundsMade_ = static_cast<int>(madeOrder.size()) - 1;
#else
    try {
        soundWorker_ = std::thread([this] {
            makeRoomForMainThread();
            for (const Sound sound : madeOrder) {
                samples_[static_cast<std::size_t>(sound)] = synthesise(sound, &stopWorker_);
                soundsMade_.fetch_add(1, std::memory_order_release);
                soundsMade_.notify_all();
            }
        });
    } catch (const std::system_error&) {
        for (const Sound sound : madeOrder) { // no thread to spare: made here
            samples_[static_cast<std::size_t>(sound)] = synthesise(sound);
        }
        soundsMade_ = static_cast<int>(madeOrder.size());
    }
#endif
    loadMadeSounds();
    return true;
}

void MixerAudioDevice::loadMadeSounds() {
    const int made = soundsMade_.load(std::memory_order_acquire);
    for (; soundsLoaded_ < made; ++soundsLoaded_) {
        const Sound sound = madeOrder[static_cast<std::size_t>(soundsLoaded_)];
        loaded_[static_cast<std::size_t>(sound)] = true;
    }
    if (soundsLoaded_ == static_cast<int>(madeOrder.size()) && soundWorker_.joinable()) {
        soundWorker_.join();
    }
}

void MixerAudioDevice::waitForSounds() {
    if (soundWorker_.joinable()) {
        soundWorker_.join();
    }
    loadMadeSounds();
}

void MixerAudioDevice::waitForEffect(Sound sound) {
    const auto position =
        static_cast<int>(std::find(madeOrder.begin(), madeOrder.end(), sound) - madeOrder.begin());
#ifndef __EMSCRIPTEN__ // the page makes every effect at opening
    for (int made = soundsMade_.load(std::memory_order_acquire); made <= position;
         made = soundsMade_.load(std::memory_order_acquire)) {
        soundsMade_.wait(made, std::memory_order_acquire);
    }
#endif
    loadMadeSounds();
}

void MixerAudioDevice::play(const engine::AudioSource& source) {
    if (!open_) {
        return;
    }
    const Sound sound = soundForClip(source.clip);
    if (sound == Sound::Count) {
        return;
    }
    loadMadeSounds();
    if (!loaded_[static_cast<std::size_t>(sound)]) {
        if (sound == Sound::Music) {
            musicAsked_ = &source; // starts once it is made (update)
            return;
        }
        waitForEffect(sound); // effects come first and are short: a few milliseconds at most
        if (!loaded_[static_cast<std::size_t>(sound)]) {
            return;
        }
    }
    const Locked locked(*this);
    if (source.loop) {
        for (int ch = 0; ch < channelCount; ++ch) {
            Playing& p = channels_[static_cast<std::size_t>(ch)];
            if (p.source == &source && p.loop && mixer_->playing(ch)) {
                if (p.paused) {
                    mixer_->resume(ch);
                    p.paused = false;
                }
                return; // a loop that is already on goes on
            }
        }
    }
    if (!source.loop) {
        makeRoomForEffect();
    }
    const std::vector<std::int16_t>& samples = samples_[static_cast<std::size_t>(sound)];
    const int ch = mixer_->play(samples.data(), samples.size(), source.loop);
    if (ch < 0) {
        return; // every channel busy: this sound is dropped
    }
    mixer_->setVolume(ch, volumeOf(source));
    channels_[static_cast<std::size_t>(ch)] = {&source, source.loop, false, false, ++plays_};
}

void MixerAudioDevice::makeRoomForEffect() {
    int playing = 0, oldest = -1;
    for (int ch = 0; ch < channelCount; ++ch) {
        const Playing& p = channels_[static_cast<std::size_t>(ch)];
        if (p.source && !p.loop && mixer_->playing(ch)) {
            ++playing;
            if (oldest < 0 || p.order < channels_[static_cast<std::size_t>(oldest)].order) {
                oldest = ch;
            }
        }
    }
    if (playing >= maxEffectVoices && oldest >= 0) {
        mixer_->halt(oldest);
        channels_[static_cast<std::size_t>(oldest)] = {};
    }
}

int MixerAudioDevice::volumeOf(const engine::AudioSource& source) {
    return static_cast<int>(std::lround(source.volume() * ChannelMixer::maxVolume));
}

MixerAudioDevice::ChannelState MixerAudioDevice::channel(int ch) const {
    if (!open_) {
        return {};
    }
    const Locked locked(*this);
    return {mixer_->playing(ch), mixer_->paused(ch), mixer_->volume(ch)};
}

int MixerAudioDevice::masterVolume() const {
    if (!open_) {
        return 0;
    }
    const Locked locked(*this);
    return mixer_->masterVolume();
}

void MixerAudioDevice::makeDeferredMusic() {
    musicDeferred_ = false;
    samples_[static_cast<std::size_t>(Sound::Music)] = synthesise(Sound::Music);
    soundsMade_ = static_cast<int>(madeOrder.size());
}

void MixerAudioDevice::playMusicAsked(const engine::World& world) {
    if (!musicAsked_ || !loaded_[static_cast<std::size_t>(Sound::Music)]) {
        return;
    }
    const engine::AudioSource* asked = std::exchange(musicAsked_, nullptr);
    // The source asked for may have gone with a scene reload since, or been hidden (sound
    // off): only a live, shown one plays; showing it again asks again.
    for (const auto& object : world.objects()) {
        if (object->audio() == asked && object->activeInHierarchy() && !object->pendingRemoval()) {
            play(*asked);
            break;
        }
    }
}

void MixerAudioDevice::update(const engine::World& world) {
    if (!open_) {
        return;
    }
    // The first frame has not been drawn yet at the first update.
    if (musicDeferred_ && updates_++ > 0) {
        makeDeferredMusic();
    }
    loadMadeSounds();
    playMusicAsked(world);
    const Locked locked(*this);
    for (Playing& p : channels_) {
        p.seen = false;
    }
    for (const auto& object : world.objects()) {
        const engine::AudioSource* source = object->audio();
        if (!source) {
            continue;
        }
        for (int ch = 0; ch < channelCount; ++ch) {
            Playing& p = channels_[static_cast<std::size_t>(ch)];
            if (p.source != source) {
                continue;
            }
            p.seen = true;
            const bool shown = object->activeInHierarchy() && !object->pendingRemoval();
            if (!shown) {
                if (p.loop && !p.paused) {
                    mixer_->pause(ch);
                    p.paused = true;
                } else if (!p.loop) {
                    mixer_->halt(ch);
                    p = {};
                }
                continue;
            }
            mixer_->setVolume(ch, volumeOf(*source));
        }
    }
    for (int ch = 0; ch < channelCount; ++ch) {
        Playing& p = channels_[static_cast<std::size_t>(ch)];
        if (p.source && (!p.seen || !mixer_->playing(ch))) {
            mixer_->halt(ch); // its object is gone (a scene reload) or it has finished
            p = {};
        }
    }
    if (!audible_) {
        audible_ = true; // what the first frame hid is paused above
        mixer_->setMasterVolume(ChannelMixer::maxVolume);
    }
}

} // namespace zelk::window
