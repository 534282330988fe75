#pragma once
// A short buzz of the device for the moments a player feels in the hand: a turn, a jump and
// the cube's death. Presentation only; a launch without a device that can buzz has none.

namespace zelk {

enum class HapticCue { Turn, Jump, Death };

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void pulse(HapticCue cue) = 0;
};

} // namespace zelk
