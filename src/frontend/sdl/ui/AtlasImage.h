#pragma once
// The CPU copy of the UI atlas: one 8-bit coverage channel that glyphs, icons and the solid
// white texel share, so every UI quad is drawn from one texture in one draw call. Rows written
// since the last upload are tracked, so the renderer sends only those.

#include "frontend/sdl/text/ShelfPacker.h"

#include <cstdint>
#include <vector>

namespace zelk::window {

class AtlasImage {
public:
    AtlasImage(int width, int height) : width_(width), height_(height), pixels_(width * height) {}

    int width() const { return width_; }
    int height() const { return height_; }
    const std::uint8_t* pixels() const { return pixels_.data(); }

    // Copies a w x h coverage block (rows of `pitch` bytes) to `at`.
    void write(PixelRect at, const std::uint8_t* source, int pitch) {
        for (int row = 0; row < at.h; ++row) {
            const std::uint8_t* from = source + row * pitch;
            std::uint8_t* to = &pixels_[(at.y + row) * width_ + at.x];
            for (int col = 0; col < at.w; ++col) {
                to[col] = from[col];
            }
        }
        markDirty(at.y, at.y + at.h);
    }
    void clear() {
        std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
        markDirty(0, height_);
    }

    bool dirty() const { return dirtyEnd_ > dirtyBegin_; }
    int dirtyBegin() const { return dirtyBegin_; }
    int dirtyEnd() const { return dirtyEnd_; }
    void markClean() { dirtyBegin_ = dirtyEnd_ = 0; }

private:
    void markDirty(int begin, int end) {
        if (!dirty()) {
            dirtyBegin_ = begin;
            dirtyEnd_ = end;
        } else {
            dirtyBegin_ = begin < dirtyBegin_ ? begin : dirtyBegin_;
            dirtyEnd_ = end > dirtyEnd_ ? end : dirtyEnd_;
        }
    }

    int width_, height_;
    std::vector<std::uint8_t> pixels_;
    int dirtyBegin_ = 0, dirtyEnd_ = 0;
};

} // namespace zelk::window
