#pragma once
// Packs rectangles into a fixed-size atlas in rows ("shelves"). Glyphs and icons are small and
// of similar heights, which is what shelves suit. There is no freeing of single rectangles:
// when the atlas is full its owner resets it and packs again what it still needs.

#include <optional>
#include <vector>

namespace zelk::window {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

class ShelfPacker {
public:
    ShelfPacker(int width, int height, int padding = 1);

    // Where a w x h rectangle goes, or nothing when it does not fit.
    std::optional<PixelRect> pack(int w, int h);
    void reset();

private:
    struct Shelf {
        int y, height, usedWidth;
    };
    int width_, height_, padding_;
    int nextShelfY_ = 0;
    std::vector<Shelf> shelves_;
};

} // namespace zelk::window
