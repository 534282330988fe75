/*
 * Keeps a fixed table of voices in which the sample pointer alone marks a channel as taken: play()
 * sets it, and halt() or the end of an unlooped sound in mix() clears it. Channel numbers index
 * that table and are reused once free. A channel's volume outlives its sounds.
 */
#include "frontend/sdl/audio/ChannelMixer.h"

#include <algorithm>
#include <cstring>

namespace zelk::window {

int ChannelMixer::play(const std::int16_t* samples, std::size_t count, bool loop) {
    // An empty looping sound would never advance, and mix() would not return.
    if (!samples || count == 0) {
        return -1;
    }
    for (int ch = 0; ch < channelCount; ++ch) {
        Voice& v = voices_[static_cast<std::size_t>(ch)];
        if (!v.samples) {
            // The new sound keeps the channel's previous volume until setVolume() changes it.
            v = {samples, count, 0, loop, false, v.volume};
            return ch;
        }
    }
    return -1;
}

void ChannelMixer::halt(int channel) {
    if (valid(channel)) {
        Voice& v = voices_[static_cast<std::size_t>(channel)];
        v = {.volume = v.volume};
    }
}

void ChannelMixer::haltAll() {
    for (int ch = 0; ch < channelCount; ++ch) {
        halt(ch);
    }
}

void ChannelMixer::pause(int channel) {
    if (playing(channel)) {
        voices_[static_cast<std::size_t>(channel)].paused = true;
    }
}

void ChannelMixer::resume(int channel) {
    if (valid(channel)) {
        voices_[static_cast<std::size_t>(channel)].paused = false;
    }
}

void ChannelMixer::setVolume(int channel, int volume) {
    if (valid(channel)) {
        voices_[static_cast<std::size_t>(channel)].volume = std::clamp(volume, 0, maxVolume);
    }
}

void ChannelMixer::setMasterVolume(int volume) {
    master_ = std::clamp(volume, 0, maxVolume);
}

bool ChannelMixer::playing(int channel) const {
    return valid(channel) && voices_[static_cast<std::size_t>(channel)].samples != nullptr;
}

bool ChannelMixer::paused(int channel) const {
    return playing(channel) && voices_[static_cast<std::size_t>(channel)].paused;
}

int ChannelMixer::volume(int channel) const {
    return valid(channel) ? voices_[static_cast<std::size_t>(channel)].volume : 0;
}

void ChannelMixer::mix(std::int16_t* out, std::size_t count) {
    std::memset(out, 0, count * sizeof(std::int16_t));
    for (Voice& v : voices_) {
        if (!v.samples || v.paused) {
            continue;
        }
        // With channel and master both at 64 this gives 32, so a sample of 1000 adds 250; at 0 the
        // voice still moves on, unheard.
        const int volume = v.volume * master_ / maxVolume;
        std::size_t done = 0;
        // A loop shorter than the buffer goes round again: 3 samples into 8 are added as 3, 3 and
        // 2.
        while (done < count && v.samples) {
            const std::size_t n = std::min(count - done, v.count - v.at);
            for (std::size_t i = 0; i < n; ++i) {
                const int sum = out[done + i] + v.samples[v.at + i] * volume / maxVolume;
                // Clipping follows each voice, so order counts: 30000, 10000 and -10000 end at
                // 22767, not 30000.
                out[done + i] = static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));
            }
            done += n;
            v.at += n;
            if (v.at == v.count) {
                if (v.loop) {
                    v.at = 0;
                } else {
                    v = {.volume = v.volume};
                }
            }
        }
    }
}

} // namespace zelk::window
