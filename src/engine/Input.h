#pragma once
// Per-frame touch input, as a front end or the console supplies it (positions in screen
// pixels). Pointer presses for the UI go through UiSystem instead.

#include "engine/Math.h"

#include <array>
#include <cstddef>

namespace engine {

struct Touch {
    int id = 0;
    float x = 0, y = 0;   // position
    float dx = 0, dy = 0; // movement since the last frame
};

class Input {
public:
    static constexpr std::size_t maxTouches = 10;

    std::size_t touchCount() const { return count_; }
    const Touch& touch(std::size_t index) const { return touches_[index]; }

    void setTouches(const Touch* touches, std::size_t count) {
        count_ = count < maxTouches ? count : maxTouches;
        for (std::size_t i = 0; i < count_; ++i) {
            touches_[i] = touches[i];
        }
    }
    void clearTouches() { count_ = 0; }

private:
    std::array<Touch, maxTouches> touches_{};
    std::size_t count_ = 0;
};

} // namespace engine
