/*
 * Places rectangles left to right on rows whose height is set by the rectangle that opened them,
 * and opens a new row under the last when no row suits.
 */
#include "frontend/sdl/text/ShelfPacker.h"

namespace zelk::window {

ShelfPacker::ShelfPacker(int width, int height, int padding)
    : width_(width), height_(height), padding_(padding) {
    shelves_.reserve(64);
}

void ShelfPacker::reset() {
    shelves_.clear();
    nextShelfY_ = 0;
}

std::optional<PixelRect> ShelfPacker::pack(int w, int h) {
    // An empty rectangle counts as placed but takes no room, so it is not mistaken for a full
    // atlas.
    if (w <= 0 || h <= 0) {
        return PixelRect{0, 0, 0, 0};
    }
    const int pw = w + padding_, ph = h + padding_;
    if (pw > width_ || ph > height_) {
        return std::nullopt;
    }
    // The lowest shelf the rectangle fits in without wasting more than half of the shelf.
    Shelf* best = nullptr;
    for (Shelf& shelf : shelves_) {
        // With padding 2, a 20 pixel high glyph needs 22, so shelves 22 to 44 high qualify.
        if (shelf.height >= ph && shelf.height <= ph * 2 && shelf.usedWidth + pw <= width_ &&
            (!best || shelf.height < best->height)) {
            best = &shelf;
        }
    }
    if (!best) {
        if (nextShelfY_ + ph > height_) {
            return std::nullopt;
        }
        shelves_.push_back({nextShelfY_, ph, 0});
        nextShelfY_ += ph;
        best = &shelves_.back();
    }
    const PixelRect placed{best->usedWidth, best->y, w, h};
    best->usedWidth += pw;
    return placed;
}

} // namespace zelk::window
