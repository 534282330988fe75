#include "frontend/sdl/system/ScreenFit.h"

#include <algorithm>

namespace zelk::window {

namespace {

// Where a span of `size` starts so that it lies within [start, start + room) when it can.
int clampSpan(int at, int size, int start, int room) {
    return std::max(start, std::min(at, start + room - size));
}

} // namespace

ScreenRect fitOnScreen(const ScreenRect& wanted, const ScreenRect& usable,
                       const FrameBorders& borders, bool centre, int minWidth, int minHeight) {
    const int roomWidth = usable.width - borders.left - borders.right;
    const int roomHeight = usable.height - borders.top - borders.bottom;
    ScreenRect fit = wanted;
    // Shrunk by the one factor that makes both sides fit, so a portrait window stays portrait.
    if (fit.width > roomWidth || fit.height > roomHeight) {
        const double scale = std::min(static_cast<double>(roomWidth) / fit.width,
                                      static_cast<double>(roomHeight) / fit.height);
        fit.width = static_cast<int>(fit.width * scale);
        fit.height = static_cast<int>(fit.height * scale);
    }
    fit.width = std::max(fit.width, minWidth);
    fit.height = std::max(fit.height, minHeight);
    const int insideLeft = usable.x + borders.left, insideTop = usable.y + borders.top;
    if (centre) {
        fit.x = insideLeft + (roomWidth - fit.width) / 2;
        fit.y = insideTop + (roomHeight - fit.height) / 2;
    }
    // The title bar wins over the bottom edge when the window cannot fit: it is what moves it.
    fit.x = clampSpan(fit.x, fit.width, insideLeft, roomWidth);
    fit.y = clampSpan(fit.y, fit.height, insideTop, roomHeight);
    return fit;
}

} // namespace zelk::window
