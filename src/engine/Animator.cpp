/*
 * Plays one clip on an object: an advance turns frame length into clip time, writes the clip's
 * offset at that time to the object, then works out whether further advances could change
 * anything. If not, the animator is marked resting. The setters go through wake(), which clears
 * that mark and tells the world's active lists, so a change made at rest takes effect.
 */
#include "engine/Animator.h"

#include "engine/GameObject.h"
#include "engine/World.h"

#include <cmath>

namespace engine {

// The cubic 3u^2 - 2u^3 is flat at both ends: a quarter of the way through, s is 0.15625. A length
// of 0 or less gives `to` at once.
Vec3 easeBetween(const AnimationClip& clip, float t) {
    const float u = clip.length > 0 ? clamp01(t / clip.length) : 1.0f;
    const float s = u * u * (3.0f - 2.0f * u);
    return clip.from + (clip.to - clip.from) * s;
}

void Animator::setEnabled(bool enabled) {
    enabled_ = enabled;
    wake();
}

void Animator::setSpeed(float speed) {
    speed_ = speed;
    wake();
}

void Animator::setUnscaledTime(bool unscaled) {
    unscaledTime_ = unscaled;
    wake();
}

// The time is kept: the new clip goes on from where the old one stood unless restart() is called.
void Animator::setClip(const AnimationClip* clip) {
    clip_ = clip;
    wake();
}

void Animator::setSpeedParameter(std::string_view name) {
    speedParameter_ = name;
    wake();
}

void Animator::wake() {
    if (resting_) {
        resting_ = false;
        if (object_) {
            object_->world().activeLists().animatorWoke(*object_);
        }
    }
}

// Names are kept as views, so their text must outlast the animator. A known name is looked for
// first, so it does not take a second slot; a new name that finds all four slots taken is not
// stored.
void Animator::setFloat(std::string_view name, float value) {
    wake();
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

// Compares the view's address and length, not its text: equal text elsewhere in memory only costs
// a new search.
float Animator::speedValue() {
    if (speedSlot_ < 0 || speedParameter_.data() != speedSlotFor_.data() ||
        speedParameter_.size() != speedSlotFor_.size()) {
        speedSlot_ = -1;
        for (std::size_t i = 0; i < parameters_.size(); ++i) {
            if (parameters_[i].name == speedParameter_) {
                speedSlot_ = static_cast<int>(i);
                speedSlotFor_ = speedParameter_;
                break;
            }
        }
        if (speedSlot_ < 0) {
            return 0; // not set yet: looked up again next time
        }
    }
    return parameters_[static_cast<std::size_t>(speedSlot_)].value;
}

bool Animator::restsAt(float rate) const {
    // Frame lengths are finite and never negative.
    if (!std::isfinite(rate)) {
        return false;
    }
    if (clip_->loop && clip_->length > 0) {
        return rate == 0; // the time, in [0, length), stays
    }
    // Negated so that NaN is caught too. With length -1 the clamp would swing the time between 0
    // and -1.
    if (!(clip_->length >= 0)) {
        return false;
    }
    // The time is never -0 (it starts at 0 and the clamp gives 0), so adding 0 keeps its bits.
    return rate == 0 || (rate > 0 && time_ == clip_->length) || (rate < 0 && time_ == 0);
}

void Animator::advance(GameObject& object, float gameDelta, float realDelta) {
    if (!enabled_ || !clip_) {
        resting_ = true;
        return;
    }
    float rate = speed_;
    if (!speedParameter_.empty()) {
        rate *= speedValue(); // getFloat(speedParameter), without the lookup every frame
    }
    time_ += (unscaledTime_ ? realDelta : gameDelta) * rate;
    if (clip_->loop && clip_->length > 0) {
        // Wraps by whole lengths: 2.75 in a clip of length 1 becomes 0.75.
        while (time_ >= clip_->length) {
            time_ -= clip_->length;
        }
        while (time_ < 0) {
            time_ += clip_->length;
        }
    } else {
        time_ = time_ < 0 ? 0 : (time_ > clip_->length ? clip_->length : time_);
    }
    if (clip_->offsetAt) {
        object.setAnimationOffset(clip_->offsetAt(*clip_, time_));
    }
    // The next advance would write the same offset from the same time.
    resting_ = restsAt(rate);
}

} // namespace engine
