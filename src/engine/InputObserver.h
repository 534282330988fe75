#pragma once
// Sees every input a world takes, in the order it takes it: the frame lengths, the touches, the
// presses, releases and clicks that reached a control, the app going to the background and
// back, and each scene load. Together with the scene's seed and what the scene reads at its
// start, that is everything a run depends on; a recorder of replays is one.

#include <cstdint>
#include <string_view>

namespace engine {

class Input;

// A press, release or click as a control received it; a click names the button's operation.
struct UiOperation {
    enum Kind : std::uint8_t { Press, Release, Click };
    Kind kind;
    std::string_view action; // clicks: the button's action; empty otherwise
    // Where in the frame it was handed over: 0 in the input phase, k just before the frame's
    // k-th fixed step (presses and releases of the hold control only).
    std::uint32_t step = 0;
};

class InputObserver {
public:
    virtual ~InputObserver() = default;
    // A scene is about to be built (its seed is already in place).
    virtual void sceneLoading() = 0;
    // A frame of `micros` real microseconds starts, with these touches.
    virtual void frameStarting(std::int64_t micros, const Input& input) = 0;
    // In the current frame: in its input phase, or before one of its fixed steps (see step).
    virtual void uiOperation(const UiOperation& operation) = 0;
    // Between frames.
    virtual void appPaused(bool paused) = 0;
    // The frame has run its end (removals done; a requested load not yet made).
    virtual void frameEnded() = 0;
};

} // namespace engine
