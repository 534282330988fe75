/*
 * Finds the largest uniform scale at which the reference area fits the drawable and centres it
 * there; the two mappings use the same scale and offsets and undo each other.
 */
#include "frontend/sdl/ui/Letterbox.h"

#include "engine/Ui.h"

#include <algorithm>

namespace zelk::window {

Letterbox Letterbox::fit(int drawableWidth, int drawableHeight) {
    Letterbox box;
    // A size of zero is raised to 1, which keeps the scale above zero for the division in
    // toReference.
    box.drawableWidth = std::max(drawableWidth, 1);
    box.drawableHeight = std::max(drawableHeight, 1);
    box.scale = std::min(static_cast<float>(box.drawableWidth) / engine::referenceWidth,
                         static_cast<float>(box.drawableHeight) / engine::referenceHeight);
    // The axis with the smaller ratio is filled and has an offset of about 0; the other's spare
    // pixels are split evenly.
    box.offsetX =
        (static_cast<float>(box.drawableWidth) - engine::referenceWidth * box.scale) * 0.5f;
    box.offsetY =
        (static_cast<float>(box.drawableHeight) - engine::referenceHeight * box.scale) * 0.5f;
    return box;
}

Point Letterbox::toReference(float pixelX, float pixelY) const {
    return {(pixelX - offsetX) / scale, (pixelY - offsetY) / scale};
}

Point Letterbox::toPixels(float referenceX, float referenceY) const {
    return {offsetX + referenceX * scale, offsetY + referenceY * scale};
}

Point windowToDrawable(float windowX, float windowY, int windowWidth, int windowHeight,
                       int drawableWidth, int drawableHeight) {
    // A window of 800 with a drawable of 1600 doubles the coordinate. An empty window leaves it
    // unchanged.
    const float sx = windowWidth > 0 ? static_cast<float>(drawableWidth) / windowWidth : 1.0f;
    const float sy = windowHeight > 0 ? static_cast<float>(drawableHeight) / windowHeight : 1.0f;
    return {windowX * sx, windowY * sy};
}

} // namespace zelk::window
