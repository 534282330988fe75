#pragma once
// Places SDL's input events on the frame about to run. SDL stamps each event with its tick
// counter (whole milliseconds) when the event enters its queue; the frame's fixed steps stand
// for the stretch of real time since the frame before, measured on the pacer's clock. This
// turns a stamp into the moment of that stretch the event was made at (engine::EventTime), so
// the hold control takes it in the fixed step it fell in. An event stamped before the stretch
// began (a stall) counts as made at its start; one stamped after it ended, in the input phase.
//
// It reads no clock itself: the caller gives both clocks' readings, taken together.

#include "engine/Ui.h"

#include <cstdint>

namespace zelk::window {

class EventMoments {
public:
    // Before the frame's events are read: its stretch runs from `stretchStart` to `stretchEnd`
    // (seconds on the pacer's clock), and that clock read `clockNow` when SDL's tick counter
    // read `ticksNow`.
    void beginFrame(double stretchStart, double stretchEnd, double clockNow,
                    std::uint32_t ticksNow);
    // The moment of an event stamped `timestamp`; the input phase before the first frame.
    engine::EventTime momentOf(std::uint32_t timestamp) const;

private:
    bool known_ = false;
    double stretchStart_ = 0, stretchEnd_ = 0, clockNow_ = 0;
    std::uint32_t ticksNow_ = 0;
};

} // namespace zelk::window
