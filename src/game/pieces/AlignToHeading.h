#pragma once
// Turns a platform, when it is laid, so that its local +X points along the generator's heading.
// For pieces whose volumes are not symmetric along the track (the down-jump platform opens its
// window only on its far half).

#include "engine/Behaviour.h"

namespace zelk {

class BasicPlatformJibun;

class AlignToHeading : public engine::Behaviour {
public:
    BasicPlatformJibun* theJibunBasic = nullptr;

    void enabled() override;
};

} // namespace zelk
