/*
 * Serves glyphs by code point and pixel size, rasterising each new one into scratch_, packing it
 * and writing it to the atlas. Advances and line metrics have maps of their own, so measuring text
 * takes no atlas space. The decoder at the end turns UTF-8 text into code points.
 */
#include "frontend/sdl/text/GlyphCache.h"

#include "frontend/sdl/ui/AtlasImage.h"

#include <algorithm>
#include <cmath>

namespace zelk::window {

int GlyphCache::rasterSize(float wantedPixels) {
    const int size = static_cast<int>(std::lround(wantedPixels));
    return std::clamp(size, minPixelSize, maxPixelSize);
}

const Glyph* GlyphCache::glyph(char32_t codePoint, int pixelSize) {
    const std::uint64_t k = key(codePoint, pixelSize);
    if (auto it = glyphs_.find(k); it != glyphs_.end()) {
        return &it->second;
    }
    // A missing glyph falls back to '?'. The test for '?' itself ends the recursion when the
    // source lacks that too.
    if (!source_.rasterise(codePoint, pixelSize, scratch_)) {
        if (codePoint == U'?') {
            return nullptr;
        }
        // Remember the replacement under the missing code point, so it is looked up once.
        const Glyph* replacement = glyph(U'?', pixelSize);
        if (!replacement) {
            return nullptr;
        }
        return &glyphs_.emplace(k, *replacement).first->second;
    }
    const auto place = packer_.pack(scratch_.width, scratch_.height);
    if (!place) {
        // Nothing is stored for this glyph, so a later request tries again.
        full_ = true;
        return nullptr;
    }
    if (place->w > 0) {
        atlas_.write(*place, scratch_.coverage.data(), scratch_.width);
    }
    const Glyph g{*place, scratch_.bearingX, scratch_.top, scratch_.advance};
    return &glyphs_.emplace(k, g).first->second;
}

// Fallback that rasterises the whole glyph just to learn its width; out is untouched on failure.
bool GlyphSource::advance(char32_t codePoint, int pixelSize, int& out) {
    GlyphBitmap bitmap;
    if (!rasterise(codePoint, pixelSize, bitmap)) {
        return false;
    }
    out = bitmap.advance;
    return true;
}

int GlyphCache::advance(char32_t codePoint, int pixelSize) {
    const std::uint64_t k = key(codePoint, pixelSize);
    if (auto it = glyphs_.find(k); it != glyphs_.end()) {
        return it->second.advance;
    }
    if (auto it = advances_.find(k); it != advances_.end()) {
        return it->second;
    }
    int measured = 0;
    if (!source_.advance(codePoint, pixelSize, measured) && codePoint != U'?') {
        measured = advance(U'?', pixelSize); // what glyph() draws in its place
    }
    advances_.emplace(k, measured);
    return measured;
}

const LineMetrics& GlyphCache::metrics(int pixelSize) {
    if (auto it = metrics_.find(pixelSize); it != metrics_.end()) {
        return it->second;
    }
    return metrics_.emplace(pixelSize, source_.metrics(pixelSize)).first->second;
}

// Advances and metrics stay, as they do not depend on places in the atlas.
void GlyphCache::clear() {
    glyphs_.clear();
}

// Needs i < size, and moves i forward by at least one byte, so a loop over any text ends. The
// bytes E2 82 AC give 2, then 0x82, then 0x20AC, and i moves by 3.
char32_t nextCodePoint(const char* text, std::size_t size, std::size_t& i) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char first = byte(i);
    int extra = 0;
    char32_t cp = 0;
    if (first < 0x80) {
        ++i;
        return first;
    } else if ((first & 0xE0) == 0xC0) {
        extra = 1;
        cp = first & 0x1F;
    } else if ((first & 0xF0) == 0xE0) {
        extra = 2;
        cp = first & 0x0F;
    } else if ((first & 0xF8) == 0xF0) {
        extra = 3;
        cp = first & 0x07;
    } else {
        ++i;
        return U'\uFFFD';
    }
    if (i + extra >= size) { // truncated sequence at the end
        i = size;
        return U'\uFFFD';
    }
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            // Stops at the offending byte, not after it, so it is read next as a possible first
            // byte.
            i += k;
            return U'\uFFFD';
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

} // namespace zelk::window
