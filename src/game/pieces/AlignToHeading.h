#pragma once
// Turns a platform, when it is laid, so that its local +X points along the generator's heading.
// For pieces whose volumes are not symmetric along the track (jump platforms open their window
// only on their far half).

#include "engine/Behaviour.h"

namespace zelk {

class BasicPlatformJibun;

class AlignToHeading : public engine::Behaviour {
public:
    BasicPlatformJibun* theJibunBasic = nullptr;

    void enabled() override;
};

} // namespace zelk
