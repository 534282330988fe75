#include "engine/Animator.h"

#include "engine/GameObject.h"

namespace engine {

Vec3 easeBetween(const AnimationClip& clip, float t) {
    const float u = clip.length > 0 ? clamp01(t / clip.length) : 1.0f;
    const float s = u * u * (3.0f - 2.0f * u);
    return clip.from + (clip.to - clip.from) * s;
}

void Animator::setFloat(std::string_view name, float value) {
    for (auto& p : parameters_) {
        if (p.name == name) {
            p.value = value;
            return;
        }
    }
    for (auto& p : parameters_) {
        if (p.name.empty()) {
            p.name = name;
            p.value = value;
            return;
        }
    }
}

float Animator::getFloat(std::string_view name) const {
    for (const auto& p : parameters_) {
        if (p.name == name) {
            return p.value;
        }
    }
    return 0;
}

float Animator::speedValue() {
    if (speedSlot_ < 0 || speedParameter.data() != speedSlotFor_.data() ||
        speedParameter.size() != speedSlotFor_.size()) {
        speedSlot_ = -1;
        for (std::size_t i = 0; i < parameters_.size(); ++i) {
            if (parameters_[i].name == speedParameter) {
                speedSlot_ = static_cast<int>(i);
                speedSlotFor_ = speedParameter;
                break;
            }
        }
        if (speedSlot_ < 0) {
            return 0; // not set yet: looked up again next time
        }
    }
    return parameters_[static_cast<std::size_t>(speedSlot_)].value;
}

void Animator::advance(GameObject& object, float gameDelta, float realDelta) {
    if (!enabled || !clip) {
        return;
    }
    float rate = speed;
    if (!speedParameter.empty()) {
        rate *= speedValue(); // getFloat(speedParameter), without the lookup every frame
    }
    time_ += (unscaledTime ? realDelta : gameDelta) * rate;
    if (clip->loop && clip->length > 0) {
        while (time_ >= clip->length) {
            time_ -= clip->length;
        }
        while (time_ < 0) {
            time_ += clip->length;
        }
    } else {
        time_ = time_ < 0 ? 0 : (time_ > clip->length ? clip->length : time_);
    }
    if (clip->offsetAt) {
        object.setAnimationOffset(clip->offsetAt(*clip, time_));
    }
}

} // namespace engine
