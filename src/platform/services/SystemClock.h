#pragma once
// The machine's local date and time.

#include "game/services/LocalClock.h"

namespace zelk::platform {

class SystemClock : public LocalClock {
public:
    LocalDateTime now() override;
};

} // namespace zelk::platform
