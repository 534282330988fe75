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

void Animator::advance(GameObject& object, float gameDelta, float realDelta) {
    if (!enabled || !clip) {
        return;
    }
    float rate = speed;
    if (!speedParameter.empty()) {
        rate *= getFloat(speedParameter);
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
        object.animationOffset = clip->offsetAt(*clip, time_);
    }
}

} // namespace engine
