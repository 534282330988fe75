#pragma once
// The local clock of headless runs and tests: stands still at the time the script set.

#include "game/services/LocalClock.h"

namespace zelk::services {

class ScriptedClock : public LocalClock {
public:
    LocalDateTime now() override { return now_; }
    void set(const LocalDateTime& time) { now_ = time; }

private:
    LocalDateTime now_{2026, 1, 1, 12, 0, 0};
};

} // namespace zelk::services
