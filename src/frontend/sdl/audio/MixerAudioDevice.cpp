#include "frontend/sdl/audio/MixerAudioDevice.h"

#include "engine/World.h"

#include <SDL.h>
#include <SDL_mixer.h>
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

static_assert(eachSoundOnceMusicLast(MixerAudioDevice::madeOrder));

MixerAudioDevice::~MixerAudioDevice() {
    if (soundWorker_.joinable()) {
        stopWorker_ = true; // a quit right after the start does not wait for the whole tune
        soundWorker_.join();
    }
    if (open_) {
        Mix_HaltChannel(-1); // under the mixer's lock: from here on it reads none of our samples
    }
    if (onClose_ == SdlOnClose::LeaveToProcessEnd) {
        // The device plays silence until the process ends: closing it waits for its thread to
        // finish a buffer (tens of milliseconds on a busy machine), and the few chunk headers
        // go with the process.
        return;
    }
    if (open_) {
        for (Mix_Chunk* chunk : chunks_) {
            if (chunk) {
                Mix_FreeChunk(chunk);
            }
        }
        Mix_CloseAudio();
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
    // The chunks are raw samples in the format the sounds are made in, which the mixer plays
    // as they are: no change to the rate or the channels is allowed, so on a device that runs
    // otherwise (48 kHz, mono) SDL converts, instead of the sounds playing at the wrong pitch
    // or garbled.
    if (Mix_OpenAudioDevice(synthRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        error = std::string("no audio device, playing silent: ") + Mix_GetError();
        return false;
    }
    open_ = true;
    // Silent until the first update: the first frame's start-up may hide the music (the sound
    // setting) after the scene has asked for it, and nothing may sound before that is known.
    Mix_MasterVolume(0);
    Mix_AllocateChannels(channelCount);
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
        std::vector<std::int16_t>& samples = samples_[static_cast<std::size_t>(sound)];
        chunks_[static_cast<std::size_t>(sound)] =
            Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(samples.data()),
                              static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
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
    if (!chunks_[static_cast<std::size_t>(sound)]) {
        if (sound == Sound::Music) {
            musicAsked_ = &source; // starts once it is made (update)
            return;
        }
        waitForEffect(sound); // effects come first and are short: a few milliseconds at most
        if (!chunks_[static_cast<std::size_t>(sound)]) {
            return;
        }
    }
    if (source.loop) {
        for (int ch = 0; ch < channelCount; ++ch) {
            Playing& p = channels_[static_cast<std::size_t>(ch)];
            if (p.source == &source && p.loop && Mix_Playing(ch)) {
                if (p.paused) {
                    Mix_Resume(ch);
                    p.paused = false;
                }
                return; // a loop that is already on goes on
            }
        }
    }
    if (!source.loop) {
        makeRoomForEffect();
    }
    const int ch =
        Mix_PlayChannel(-1, chunks_[static_cast<std::size_t>(sound)], source.loop ? -1 : 0);
    if (ch < 0 || ch >= channelCount) {
        return; // every channel busy: this sound is dropped
    }
    Mix_Volume(ch, static_cast<int>(std::lround(source.volume() * MIX_MAX_VOLUME)));
    channels_[static_cast<std::size_t>(ch)] = {&source, source.loop, false, false, ++plays_};
}

void MixerAudioDevice::makeRoomForEffect() {
    int playing = 0, oldest = -1;
    for (int ch = 0; ch < channelCount; ++ch) {
        const Playing& p = channels_[static_cast<std::size_t>(ch)];
        if (p.source && !p.loop && Mix_Playing(ch)) {
            ++playing;
            if (oldest < 0 || p.order < channels_[static_cast<std::size_t>(oldest)].order) {
                oldest = ch;
            }
        }
    }
    if (playing >= maxEffectVoices && oldest >= 0) {
        Mix_HaltChannel(oldest);
        channels_[static_cast<std::size_t>(oldest)] = {};
    }
}

void MixerAudioDevice::makeDeferredMusic() {
    musicDeferred_ = false;
    samples_[static_cast<std::size_t>(Sound::Music)] = synthesise(Sound::Music);
    soundsMade_ = static_cast<int>(madeOrder.size());
}

void MixerAudioDevice::playMusicAsked(const engine::World& world) {
    if (!musicAsked_ || !chunks_[static_cast<std::size_t>(Sound::Music)]) {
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
                    Mix_Pause(ch);
                    p.paused = true;
                } else if (!p.loop) {
                    Mix_HaltChannel(ch);
                    p = {};
                }
                continue;
            }
            Mix_Volume(ch, static_cast<int>(std::lround(source->volume() * MIX_MAX_VOLUME)));
        }
    }
    for (int ch = 0; ch < channelCount; ++ch) {
        Playing& p = channels_[static_cast<std::size_t>(ch)];
        if (p.source && (!p.seen || !Mix_Playing(ch))) {
            Mix_HaltChannel(ch); // its object is gone (a scene reload) or it has finished
            p = {};
        }
    }
    if (!audible_) {
        audible_ = true; // what the first frame hid is paused above
        Mix_MasterVolume(MIX_MAX_VOLUME);
    }
}

} // namespace zelk::window
