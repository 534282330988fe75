#pragma once
// The animation controller: one clip, a playback speed, float parameters and an on/off switch.
// A clip is a small function of its time that gives an offset to the object's placement (a
// platform rising into place, a menu window sliding in). The clip's time advances by
// frame length x `speed` x the parameter named by `speedParameter` (if any); a clip that does
// not loop stops at its ends, so a negative speed plays it back to its start and rests there.
// When the object becomes active again the clip restarts from time 0.
//
// Not provided: state machines, blending, events, curves other than the clip's function.

#include "engine/BlockPool.h"
#include "engine/Math.h"

#include <array>
#include <string_view>

namespace engine {

class GameObject;

struct AnimationClip {
    float length = 1;
    bool loop = false;
    // The placement offset at time t (0 <= t <= length).
    Vec3 (*offsetAt)(const AnimationClip& clip, float t) = nullptr;
    Vec3 from{}, to{}; // data for the function, typically the start and end offsets
};

// from -> to with a smooth start and stop.
Vec3 easeBetween(const AnimationClip& clip, float t);

// An animator that has come to rest (switched off, without a clip, at the end its speed
// pushes it to, or at speed 0) leaves the frame's list of animators to advance, and rejoins it
// when anything it plays from changes: so its settings are set through here, and a clip's
// data stays as it is while an animator plays it (give another clip instead).
class Animator {
public:
    ENGINE_BLOCK_POOLED
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    float speed() const { return speed_; }
    void setSpeed(float speed);
    // Menus animate in real time while the game is slowed.
    bool unscaledTime() const { return unscaledTime_; }
    void setUnscaledTime(bool unscaled);
    const AnimationClip* clip() const { return clip_; }
    void setClip(const AnimationClip* clip);
    // e.g. "Speed" (lasting text): the parameter that multiplies the playback.
    std::string_view speedParameter() const { return speedParameter_; }
    void setSpeedParameter(std::string_view name);

    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;

    void restart() {
        time_ = 0;
        wake();
    }

    // Advances the clip and writes the object's animation offset.
    void advance(GameObject& object, float gameDelta, float realDelta);
    // Another advance would change nothing, until one of the settings above changes or the
    // object's animation offset is set from elsewhere.
    bool resting() const { return resting_; }
    // The object's animation offset was set from elsewhere: the clip writes it again.
    void offsetOverwritten() { wake(); }

private:
    friend class GameObject;
    struct Parameter {
        std::string_view name;
        float value = 0;
    };
    float speedValue();
    // Whether advancing from here, by any frame length, leaves the time as it is.
    bool restsAt(float rate) const;
    void wake();

    GameObject* object_ = nullptr;
    bool enabled_ = true;
    float speed_ = 1;
    bool unscaledTime_ = false;
    const AnimationClip* clip_ = nullptr;
    std::string_view speedParameter_;
    bool resting_ = false;
    std::array<Parameter, 4> parameters_{};
    float time_ = 0;
    // Where `speedParameter` was found. A slot keeps its name once given, so the slot stays
    // right while speedParameter is the same text (the same view: data and length).
    std::string_view speedSlotFor_;
    int speedSlot_ = -1;
};

} // namespace engine
