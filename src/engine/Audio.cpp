#include "engine/Audio.h"

#include "engine/GameObject.h"
#include "engine/World.h"

namespace engine {

void AudioSource::play() {
    if (device_ && object_ && object_->activeInHierarchy()) {
        device_->play(*this);
    }
}

void RecordingAudioDevice::play(const AudioSource& source) {
    if (played_.size() < capacity) { // a bounded record: long soak runs must not grow it forever
        played_.push_back(
            {source.clip, source.gameObject().world().time().frameCount, source.volume()});
    }
}

} // namespace engine
