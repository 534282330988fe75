#include "frontend/sdl/input/EventMoments.h"

#include <cmath>

namespace zelk::window {

void EventMoments::beginFrame(double stretchStart, double stretchEnd, double clockNow,
                              std::uint32_t ticksNow) {
    known_ = stretchEnd > stretchStart;
    stretchStart_ = stretchStart;
    stretchEnd_ = stretchEnd;
    clockNow_ = clockNow;
    ticksNow_ = ticksNow;
}

engine::EventTime EventMoments::momentOf(std::uint32_t timestamp) const {
    if (!known_) {
        return {};
    }
    // The tick counter wraps after 49 days: its difference does not. An event stamped after
    // the reading (another thread pushed it since) has a negative age.
    const auto ageMs = static_cast<std::int32_t>(ticksNow_ - timestamp);
    const double made = clockNow_ - static_cast<double>(ageMs) / 1000.0;
    if (made > stretchEnd_) {
        return {}; // came in after the stretch: the input phase
    }
    const double intoStretch = made < stretchStart_ ? 0.0 : made - stretchStart_;
    return engine::EventTime::at(static_cast<std::int64_t>(std::llround(intoStretch * 1e6)));
}

} // namespace zelk::window
