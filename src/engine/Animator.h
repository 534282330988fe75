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

class Animator {
public:
    ENGINE_BLOCK_POOLED
    bool enabled = true;
    float speed = 1;
    bool unscaledTime = false; // menus animate in real time while the game is slowed
    const AnimationClip* clip = nullptr;
    std::string_view speedParameter; // e.g. "Speed" (lasting text): multiplies the playback

    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;

    void restart() { time_ = 0; }

    // Advances the clip and writes the object's animation offset.
    void advance(GameObject& object, float gameDelta, float realDelta);

private:
    struct Parameter {
        std::string_view name;
        float value = 0;
    };
    float speedValue();

    std::array<Parameter, 4> parameters_{};
    float time_ = 0;
    // Where `speedParameter` was found. A slot keeps its name once given, so the slot stays
    // right while speedParameter is the same text (the same view: data and length).
    std::string_view speedSlotFor_;
    int speedSlot_ = -1;
};

} // namespace engine
