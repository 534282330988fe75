#pragma once
// The device's mix: a few channels, each playing one sound (16-bit samples, interleaved
// stereo) once or looping, paused or not, at its own volume, all under a master volume; the
// sum is clipped to 16 bits. Volumes run from 0 to maxVolume, and a sample is scaled by
// volume / maxVolume, rounded towards zero. Not locked: the device holds SDL's audio lock
// around every call, mix() included.

#include <array>
#include <cstddef>
#include <cstdint>

namespace zelk::window {

class ChannelMixer {
public:
    static constexpr int channelCount = 16;
    static constexpr int maxVolume = 128;

    // On the first channel that is not playing (a paused one is); -1 when none is free. The
    // samples must stay until the channel stops.
    int play(const std::int16_t* samples, std::size_t count, bool loop);
    void halt(int channel);
    void haltAll();
    void pause(int channel);
    void resume(int channel);
    void setVolume(int channel, int volume);
    void setMasterVolume(int volume);

    bool playing(int channel) const; // paused or not
    bool paused(int channel) const;
    int volume(int channel) const;
    int masterVolume() const { return master_; }

    // Fills `out` (`count` samples) with the mix, and moves every playing channel on.
    void mix(std::int16_t* out, std::size_t count);

private:
    struct Voice {
        const std::int16_t* samples = nullptr; // null: not playing
        std::size_t count = 0;
        std::size_t at = 0;
        bool loop = false;
        bool paused = false;
        int volume = maxVolume;
    };
    bool valid(int channel) const { return channel >= 0 && channel < channelCount; }

    std::array<Voice, channelCount> voices_{};
    int master_ = maxVolume;
};

} // namespace zelk::window
