#pragma once
// Audio sources and the device they play through. The game sets volumes and plays sources; the
// device decides what is heard. A source on an object that is not active is silent. Front ends
// supply a device (the window synthesises and mixes the clips; headless runs record).

#include "engine/BlockPool.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class AudioSource;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void play(const AudioSource& source) = 0;
};

class AudioSource {
public:
    ENGINE_BLOCK_POOLED
    std::string_view clip; // a clip name the device knows, e.g. "music", "coin"
    bool loop = false;
    bool playOnEnable = false;

    float volume() const { return volume_; }
    void setVolume(float v) { volume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }
    void play();
    GameObject& gameObject() const { return *object_; }

private:
    friend class GameObject;
    GameObject* object_ = nullptr;
    AudioDevice* device_ = nullptr;
    float volume_ = 1;
};

// Keeps what was played, for headless runs and tests.
class RecordingAudioDevice : public AudioDevice {
public:
    struct Played {
        std::string_view clip;
        std::int64_t frame; // the world's frame count when it played
        float volume;
    };
    static constexpr std::size_t capacity = 4096; // the record keeps the first plays only
    // The whole record is made up front, so playing never allocates during a run.
    RecordingAudioDevice() { played_.reserve(capacity); }
    void play(const AudioSource& source) override;
    const std::vector<Played>& played() const { return played_; }

private:
    std::vector<Played> played_;
};

} // namespace engine
